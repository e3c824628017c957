// ProcessMgt: starts one external program at a time and, in the waiting
// model, waits for it with a time limit.
//
// A launch moves the object through the states below; getState() may be
// called from any thread while a waiting launch blocks, and so may dump() and
// exitCode(): everything a launch changes while another thread may be
// reading (state, creation flags, process ids, exit code) is written and read
// under stateMutex_. Configuration belongs to the thread that launches: it
// must not change while a launch runs.
//
// The program file is executed as named: no shell and no search of PATH.
// Its arguments come from the command line, split the way a Windows program
// splits its command line (see CommandLine.h), after the program name.
//
// Failures are reported to the error log under the class name "ProcessMgt"
// and never change the launch's result beyond what is documented; progress
// goes to the debug trace.
//
// Ownership: the object owns every member; it never holds an open process
// handle between calls. Destruction neither waits for nor ends a child.
#ifndef QEL_PROCESS_PROCESSMGT_H_
#define QEL_PROCESS_PROCESSMGT_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "diagnostics/Debug.h"
#include "diagnostics/LogError.h"
#include "diagnostics/MessageText.h"
#include "platform/ChildProcess.h"
#include "process/OutputRedirector.h"
#include "process/UserLogon.h"
#include "qelLib/MString.h"
#include "qelLib/MutexMgt.h"

// Members keep the order of the configuration they describe, not the tightest
// packing: one object per launcher, so the padding does not matter.
class ProcessMgt {  // NOLINT(clang-analyzer-optin.performance.Padding)
 public:
  // Progress of the current or last launch; the value is the state's number.
  enum ProcState : unsigned {
    procNotStarted = 0,
    procSuspended = 1,  // never entered
    procStarting = 2,
    procRunning = 3,
    procStartFailed = 4,
    procTimeout = 5,
    procWaitFailed = 6,
    procFailedMultipleTimes = 7,  // never entered
    procRunComplete = 8,
    procTerminated = 9,
  };

  // Priority classes (Windows values; mapped onto nice values on POSIX).
  enum PriorityClass : unsigned {
    ppIdle = 0x40,
    ppBelowNormal = 0x4000,
    ppNormal = 0x20,
    ppAboveNormal = 0x8000,
    ppHigh = 0x80,
    ppRealTime = 0x100,
  };

  static constexpr unsigned kCreateNewConsole = 0x10;
  static constexpr unsigned kCreateNewProcessGroup = 0x200;
  static constexpr unsigned kCreateUnicodeEnvironment = 0x400;
  static constexpr unsigned kCreateNoWindow = 0x08000000;

  static constexpr std::uint32_t kInfinite = 0xFFFFFFFF;     // no time limit
  static constexpr std::uint32_t kTimeoutExitCode = 101;     // given to a child out of time
  static constexpr std::uint32_t kTerminatedExitCode = 102;  // counts as a termination

  // The "INFO_proc..." message key of each state, indexed by its value.
  static const char* const stateKeys[10];

  ProcessMgt();
  virtual ~ProcessMgt();
  ProcessMgt(const ProcessMgt&) = delete;
  ProcessMgt& operator=(const ProcessMgt&) = delete;

  // The report: a header, then dumpData(). Lines end with "\n".
  virtual void dump(const char* title, int indent, std::ostream& out);
  virtual void dumpData(int indent, std::ostream& out);

  // The program file. A null name changes nothing; otherwise the name is
  // trimmed and normalised as a path of the native style (the Windows style
  // adds the extension "exe" when there is none).
  void setProcessName(const char* name);
  void setConsoleMinimized(int minimized) { consoleMinimized_ = minimized != 0 ? 1 : 0; }
  // 1: the waiting model (the default); 0: detached.
  void runWithWait(int wait) { withWait_ = wait != 0 ? 1 : 0; }

  // Starts the program: -1 when it was not started (no name, or the start
  // failed); in the waiting model the exit code (101 after a time-out, -1
  // when the wait failed); in the detached model 0.
  int runProcess();

  unsigned getState();
  void setState(unsigned state);

  // The program name, a blank and the trimmed command line.
  MString buildCommandLine();

  // Ends the child with code when the state is procRunning (then the state
  // is procTerminated); does nothing in any other state.
  void terminateProcess(std::uint32_t code);

  // "None", or the names of the creation flags set, joined with ", ".
  static MString creationFlagNames(unsigned flags);
  // The names of the priority classes set, joined with ", ".
  static MString priorityClassNames(unsigned flags);

  // Configuration beyond the Java binding's. Strings are in the process's
  // multibyte code set; a null text clears the setting.
  void setCommandLine(const char* commandLine);
  void setWorkingDirectory(const char* directory);
  // Milliseconds; kInfinite waits forever.
  void setTimeLimit(std::uint32_t milliseconds) { killTime_ = milliseconds; }
  void setPriorityClass(unsigned priorityClass) { priorityClass_ = priorityClass; }
  void setNewProcessGroup(int on) { newProcessGroup_ = on != 0 ? 1 : 0; }
  void setNoWindow(int on) { noWindow_ = on != 0 ? 1 : 0; }
  void setNewConsole(int on) { newConsole_ = on != 0 ? 1 : 0; }
  void setStdHandlesMode(int mode) { stdHandlesMode_ = mode; }
  // While a waiting launch runs, this process's standard output and error go
  // to file (appended; created private to its owner).
  void setRedirectOutput(int on, const char* file);
  void setRunAsUser(int on) { runAsUser_ = on != 0 ? 1 : 0; }
  // Launches from now on log on as user (domain and password may be null)
  // and run the program under that account; the account text of reports is
  // "domain\user" or "user". The password is copied (and wiped when
  // replaced or at destruction).
  void setUser(const char* user, const char* domain, const char* password);
  // What setUserWithPasswordFrom found.
  enum PasswordSource : int {
    pwRead = 0,        // read, and the user set
    pwNotOpen = 1,     // the descriptor is not open
    pwTooLong = 2,     // the line is longer than kMaxPasswordBytes
    pwHasNul = 3,      // the line holds a NUL byte
    pwReadFailed = 4,  // reading failed (the last system error says why)
  };
  // Bytes a password line may have, without its line end.
  static constexpr std::size_t kMaxPasswordBytes = 4096;
  // setUser with the password read from descriptor fd: its first line,
  // consumed up to and including the line feed and not a byte further (a
  // program started later reads what follows). Only pwRead changes anything.
  int setUserWithPasswordFrom(const char* user, const char* domain, int fd);
  void setUseDefaultUser(int on) { useDefaultUser_ = on != 0 ? 1 : 0; }

  const MString& processName() const { return processName_; }
  int processNameSet() const { return processNameSet_; }
  int withWait() const { return withWait_; }
  std::uint32_t timeLimit() const { return killTime_; }
  unsigned priorityClass() const { return priorityClass_; }
  // Results of the last launch; safe to read while a launch runs.
  std::uint32_t exitCode();
  unsigned creationFlags();
  std::uint32_t processId();
  UserLogon& userLogon() { return userLogon_; }

 protected:
  int executeProc();
  int waitForProcess();

 private:
  void setExitCode(std::uint32_t code);
  void traceText(const char* text);

  UserLogon userLogon_;
  int runAsUser_ = 0;
  int useDefaultUser_ = 0;
  MString workingDirectory_;
  int workingDirectorySet_ = 0;
  MString processName_;
  int processNameSet_ = 0;
  MString commandLine_;
  int commandLineSet_ = 0;
  int redirectOutput_ = 0;
  int withWait_ = 1;
  int consoleMinimized_ = 0;
  int noWindow_ = 0;
  int newProcessGroup_ = 0;
  int newConsole_ = 0;
  int stdHandlesMode_ = 0;
  unsigned priorityClass_ = ppNormal;
  MutexMgt stateMutex_;
  unsigned creationFlags_ = 0;     // under stateMutex_
  qel::port::ChildProcess child_;  // the launched child, while a launch runs
  std::uint32_t processId_ = 0;    // under stateMutex_
  std::uint32_t threadId_ = 0;     // under stateMutex_
  std::uint32_t killTime_ = kInfinite;
  std::uint32_t exitCode_ = 0;  // under stateMutex_
  // The priority class the running or last program was given; 0 when no
  // program is running or has run since the last start began (the report
  // then shows priorityClass_). Under stateMutex_.
  unsigned givenPriority_ = 0;
  LogError log_;
  Debug traceLevel_;
  OutputRedirector outputRedirector_;
  MessageText infoStrings_;
  unsigned state_ = procNotStarted;  // under stateMutex_
};

#endif  // QEL_PROCESS_PROCESSMGT_H_
