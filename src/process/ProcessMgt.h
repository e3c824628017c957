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
// The program file is executed as named (no shell), or looked up along the
// child's PATH when setSearchPath(1). Its arguments come from the command
// line, split the way a Windows program splits its command line (see
// CommandLine.h), after the program name.
//
// Two ways to launch: runProcess() (the waiting or the detached model), and
// start(), which returns as soon as the program runs and leaves it to be
// observed from any thread (startedWaitHandle(), collectStarted(),
// expireStarted(), signalStarted(), terminate()). One program at a time: a
// started program blocks further launches until it has been collected.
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
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/Debug.h"
#include "diagnostics/LogError.h"
#include "diagnostics/MessageText.h"
#include "platform/ChildProcess.h"
#include "process/EnvironmentEdits.h"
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

  // Where a child's standard stream comes from or goes to.
  enum class Redirect { kInherit, kPipe, kReadFile, kWriteFile, kAppendFile };
  enum class StartResult { kStarted, kBusy, kFailed };

  // The parent's ends of a started program's pipes (kNoStream where its
  // stream is not piped); the caller owns and closes them.
  struct StartedStreams {
    std::intptr_t input = qel::port::kNoStream;  // written by us, read by the program
    std::intptr_t output = qel::port::kNoStream;
    std::intptr_t error = qel::port::kNoStream;
  };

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

  // Starts the program and returns as soon as it runs (kStarted, streams
  // filled), without waiting; the state is procRunning until the program is
  // collected. kBusy while a started program has not been collected (nothing
  // changes); kFailed as runProcess() fails (state, report and error log
  // alike), with startFailure() saying why. Always an attached child.
  StartResult start(StartedStreams* streams);
  // Why the last launch could not start: the message and the system's
  // reason, naming the program (and the directory or file at fault).
  const std::string& startFailure() const { return startFailure_; }
  // 1 while a started program has not been collected.
  int launchBusy();
  // What another thread may wait on for the started program's end; -1 when
  // there is none.
  std::intptr_t startedWaitHandle();
  // Any thread. Collects a started program that has ended: true with its
  // exit code (101 after expireStarted(), 102 after terminate(), 128 +
  // signal when a signal ended it); state and exit code as a waiting launch
  // leaves them. False while it runs.
  bool collectStarted(std::uint32_t* exitCode);
  // Any thread. The started program's time limit has passed: as a waiting
  // launch's time-out (ERR_ProcessExceededRT, killed with its group, exit
  // code 101, procTimeout). Nothing when it is no longer running.
  void expireStarted();
  // Any thread. Asks the started program (its group when it leads one) to
  // end, forcibly or not; the state stays procRunning until it is collected.
  qel::port::ChildProcess::KillResult signalStarted(bool forcibly);
  // Any thread. Ends the program of the current launch, waiting or started,
  // as terminateProcess(102) does: a waiting runProcess() returns 102 with
  // the state procTerminated.
  void terminate();
  // The program of the latest successful launch (for a detached launch the
  // program itself); -1 before the first.
  std::int64_t latestProcessId();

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
  // stream 0, 1 or 2 (input, output, error) of later launches; path names
  // the file of the file kinds, opened by the launch in this process.
  void setRedirect(int stream, Redirect kind, const char* path);
  // Standard error goes wherever standard output goes.
  void setRedirectErrorStream(int on) { errorToOutput_ = on != 0 ? 1 : 0; }
  void setSearchPath(int on) { searchPath_ = on != 0 ? 1 : 0; }
  // Variables set ("NAME=value") and removed for later launches, on top of
  // this process's environment, or of the account's own for a launch as
  // another user.
  void setEnvironmentEdits(std::vector<std::string> puts, std::vector<std::string> removes) {
    environmentEdits_.assign(std::move(puts), std::move(removes));
  }
  // 1 when a stream is to be piped (only start() can hand pipes over).
  int pipesRequested() const;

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
  int executeProc() { return launch(nullptr); }
  int waitForProcess();

 private:
  // executeProc() (streams null) or start() (streams non-null).
  int launch(StartedStreams* streams);
  // Opens what the launch's standard streams come from or go to; false
  // when a file cannot be opened (logged, startFailure_ set).
  bool openStreams(const MString& name, std::intptr_t childEnds[3], StartedStreams* parentEnds);
  void failStart(const char* key, const MString& name, const char* second, std::uint32_t error);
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
  struct StreamSetting {
    Redirect kind = Redirect::kInherit;
    std::string path;
  };
  StreamSetting streams_[3];
  int errorToOutput_ = 0;
  int searchPath_ = 0;
  qel::EnvironmentEdits environmentEdits_;
  std::string startFailure_;
  // A started program not yet collected, and the name its reports use
  // (configuration may change while it runs); under stateMutex_.
  bool started_ = false;
  MString startedName_;
  bool launchedOnce_ = false;  // under stateMutex_
};

#endif  // QEL_PROCESS_PROCESSMGT_H_
