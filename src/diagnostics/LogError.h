// LogError: reports failures of the library's own operations and of system
// calls.
//
// A component keeps a LogError naming itself (class name) and names the
// failing method before each report. It then sets either an explicit
// message or a message key with arguments (texts of the "InfoStrings"
// table, %1, %2 ... replaced by the arguments) and calls logAppError() for a
// failure of its own or logOSError() for a failed system call, which adds
// the system's text for the error code.
//
// Where a report goes (process-wide switches, see DiagnosticSwitches.h):
//   - to standard output (the default): unless brief, the local time ("%c")
//     and "Class: <class>  Method: <method>"; the first text; the second
//     text when there is one; unless brief, an empty line;
//   - with log-to-file on, into an XML file in the log directory named
//     user$application$host$YYYYmmddHHMMSS.xml (private to its owner): the
//     declaration, <logfile>, six lines per report (<errmsg>, <hostName>,
//     <excptMsg> holding "(class.method)" and the texts, <timeStamp> with the
//     locale's date|time, <stackTrace/>, </errmsg>) and </logfile>, which the
//     next report overwrites. The file is UTF-8 and a well-formed document
//     after every report: texts are escaped and converted (see XmlText.h).
//     The file is always created new; when its name is taken, a suffix is
//     added (see DiagnosticFile.h). When no file can be created, the report
//     goes to standard output as with log-to-file off, preceded, once per
//     log name, by a line naming the file and the reason; the next report
//     tries to create the file again.
//
// The pending message key and arguments belong to the calling thread, so
// threads preparing reports at the same time never mix them. The explicit
// message and pending OS error code belong to the object.
//
// Thread safety: reports, the shared message table and the log file are
// guarded by the process-wide error-log lock (taken before the trace lock
// and before the message table's own lock). One thread at a time per object.
#ifndef QEL_DIAGNOSTICS_LOGERROR_H_
#define QEL_DIAGNOSTICS_LOGERROR_H_

#include <cstdint>
#include <initializer_list>

#include "diagnostics/Debug.h"
#include "qelLib/MString.h"

class LogError {
 public:
  // Empty names, nothing pending. Sets the trace threshold to 2.
  LogError();
  LogError(const char* className, const char* methodName);
  virtual ~LogError();
  LogError(const LogError&) = default;
  LogError& operator=(const LogError&) = default;

  LogError& setClassName(const char* name);
  LogError& setMethodName(const char* name);
  LogError& setMessage(const char* message);
  // The key and arguments of the calling thread's next keyed report.
  LogError& setMessageKey(const char* key);
  LogError& addArgument(const char* argument);
  // -1 stands for the calling thread's last system error at this moment.
  LogError& setOSError(int code);

  // A failure of the caller: the explicit message when one is set (a
  // pending key and arguments then stay pending), else the text for the
  // pending key and arguments.
  void logAppError();
  // A failed system call: the system's text for the code (the rule of
  // setOSError), then the text for the pending key and arguments. Clears the
  // explicit message and the code.
  void logOSError(int code);
  // An application error with this key and these arguments, leaving the
  // thread's pending key and arguments untouched: for reports that can
  // happen in the middle of preparing another (a trace file failing to open).
  void logAppErrorWith(const char* key, std::initializer_list<const char*> arguments);

  // Opens the XML log when log-to-file is on and it is not open; 1 when open.
  static int openLogFile();
  // The system's text for an error code; empty when it has none.
  static MString osErrorText(std::uint32_t code);
  // user$application$host$timestamp, without directory and extension.
  static MString logFileName();

  static void setLogToFile(int on);
  static int logToFile();
  static void setBriefConsole(int on);
  static int briefConsole();
  // "Unknown" until set; path separators become "_" (it names a file).
  static void setApplicationName(const char* name);
  static MString applicationName();
  // The XML log's path; empty while none has been created.
  static MString logFilePath();
  // Closes the XML log; the next file report starts a new file, with a path
  // computed afresh.
  static void closeLogFile();

  const MString& className() const { return className_; }
  const MString& methodName() const { return methodName_; }

 private:
  bool checkNames(int classLine, int methodLine) const;
  void report(const MString& first, const MString& second);

  MString className_;
  MString methodName_;
  std::uint32_t osError_;
  MString message_;
  Debug trace_;
};

#endif  // QEL_DIAGNOSTICS_LOGERROR_H_
