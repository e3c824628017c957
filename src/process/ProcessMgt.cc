/*
 * Launches a child process through qel::port::ChildProcess and tracks it. Setters fill fields;
 * launch() then splits the command line into argv, accumulates creation flags, opens the
 * redirected standard streams, and runs as the current user or as a logged-on account with that
 * account's environment. Three models follow: waiting with a kill time, detached, and a start that
 * returns streams, later handled through startedWaitHandle, collectStarted, expireStarted and
 * signalStarted. stateMutex_ guards the state, exit code, ids, flags and started_, which these
 * calls read and change. Failures are logged, and startFailure_ holds the text.
 */
#include "process/ProcessMgt.h"

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/FieldFormat.h"
#include "foundation/FilePath.h"
#include "foundation/MutexLock.h"
#include "foundation/SecureWipe.h"
#include "platform/ChildStreams.h"
#include "platform/Environment.h"
#include "platform/SecretInput.h"
#include "platform/SystemError.h"
#include "process/CommandLine.h"
#include "process/ReportLayout.h"

namespace {

using qel::MutexLock;

// cStr() may be null, so text() substitutes "" and the printers and std::string constructors never
// get a null pointer.
const char* text(const MString& s) { return s.cStr() != nullptr ? s.cStr() : ""; }

struct FlagName {
  unsigned bit;
  const char* name;
};

// The order of this table is the order of the names in a report, not the order of the bits.
constexpr FlagName kCreationFlagNames[] = {
    {0x4000000, "CREATE_DEFAULT_ERROR_MODE"},
    {0x10, "CREATE_NEW_CONSOLE"},
    {0x200, "CREATE_NEW_PROCESS_GROUP"},
    {0x800, "CREATE_SEPARATE_WOW_VDM"},
    {0x4, "CREATE_SUSPENDED"},
    {0x400, "CREATE_UNICODE_ENVIRONMENT"},
    {0x1, "DEBUG_PROCESS"},
    {0x2, "DEBUG_ONLY_THIS_PROCESS"},
    {0x8, "DETACHED_PROCESS"},
};

// namesOf matches an entry when any of its bits is set in flags, so several classes can be named
// at once.
constexpr FlagName kPriorityClassNames[] = {
    {ProcessMgt::ppIdle, "IDLE_PRIORITY_CLASS(ppIdle)"},
    {ProcessMgt::ppBelowNormal, "BELOW_NORMAL_PRIORITY_CLASS(ppBelowNormal)"},
    {ProcessMgt::ppNormal, "NORMAL_PRIORITY_CLASS(ppNormal)"},
    {ProcessMgt::ppAboveNormal, "ABOVE_NORMAL_PRIORITY_CLASS(ppAboveNormal)"},
    {ProcessMgt::ppHigh, "HIGH_PRIORITY_CLASS(ppHigh)"},
    {ProcessMgt::ppRealTime, "REALTIME_PRIORITY_CLASS(ppRealTime)"},
};

template <std::size_t N>
MString namesOf(unsigned flags, const FlagName (&table)[N]) {
  MString names;
  for (const FlagName& entry : table) {
    if ((flags & entry.bit) == 0) continue;
    // The separator goes only between names. Flags that match no entry give an empty string.
    if (names.isEmpty() == 0) names.append(", ");
    names.append(entry.name);
  }
  return names;
}

// Report texts of the states, waiting model; empty for states without one.
const char* stateText(unsigned state) {
  // Indexed by state value, in the same order as stateKeys. The starting and terminated states
  // print nothing.
  static constexpr const char* kTexts[] = {
      "NOT Started",
      "Suspended",
      "",
      "Running",
      "FAILED to Start",
      "Process Timed out - TERMINATED",
      "Process Completed.  Wait failed.",
      "Process FAILED Multiple Times",
      "Execution COMPLETE",
      "",
  };
  // The table has ten entries; any state from 10 up prints "" rather than reading past the array.
  return state < sizeof kTexts / sizeof kTexts[0] ? kTexts[state] : "";
}

}  // namespace

// Message keys indexed by state value, in the same order as stateText's table.
const char* const ProcessMgt::stateKeys[10] = {
    "INFO_procNotStarted", "INFO_procSuspended",           "INFO_procStarting",
    "INFO_procRunning",    "INFO_procStartFailed",         "INFO_procTimeout",
    "INFO_procWaitFailed", "INFO_procFailedMultipleTimes", "INFO_procRunComplete",
    "INFO_procTerminated",
};

ProcessMgt::ProcessMgt() : traceLevel_(2) {
  setState(procNotStarted);
  log_.setClassName("ProcessMgt");
  infoStrings_.loadTable("InfoStrings");
}

ProcessMgt::~ProcessMgt() = default;

void ProcessMgt::traceText(const char* line) {
  if (Debug::isOn() != 0) Debug::trace(line, 2);
}

void ProcessMgt::setProcessName(const char* name) {
  if (name == nullptr) return;
  FilePath path;
  path.setPath(name);
  // For Windows-style paths, a missing extension becomes "exe" ("notepad" gives "notepad.exe"); an
  // existing extension is kept.
  if (path.style() == qel::PathStyle::kWindows) {
    // Windows finds programs by their extension and ignores trailing dots.
    if (path.ext().isEmpty() != 0) path.setExt("exe");
    processName_ = path.fullPath();
  } else {
    // Every byte of a POSIX name counts ("tool." is not "tool", "dir/" is a
    // directory): only the white space around it goes.
    processName_ = name;
    processName_.trimLeft();
    processName_.trimRight();
  }
  // runProcess and start test this flag. An empty but non-null name still counts as set.
  processNameSet_ = 1;
}

void ProcessMgt::setCommandLine(const char* commandLine) {
  commandLine_ = MString(commandLine != nullptr ? commandLine : "");
  // A null pointer means "not given," which differs from an empty text. launch then passes no
  // arguments, and dump prints "NOT explicitly set."
  commandLineSet_ = commandLine != nullptr ? 1 : 0;
}

void ProcessMgt::setWorkingDirectory(const char* directory) {
  workingDirectory_ = MString(directory != nullptr ? directory : "");
  workingDirectorySet_ = directory != nullptr ? 1 : 0;
}

void ProcessMgt::setUser(const char* user, const char* domain, const char* password) {
  const bool hasDomain = domain != nullptr && *domain != '\0';
  MString account = hasDomain ? MString(domain) + "\\" + user : MString(user);
  userLogon_.setAccount(account.cStr());
  userLogon_.setLogonUser(user);
  userLogon_.setDomain(domain);
  userLogon_.setPassword(password);
  // launch logs on as this account unless useDefaultUser_ is 1.
  runAsUser_ = 1;
}

int ProcessMgt::setUserWithPasswordFrom(const char* user, const char* domain, int fd) {
  // One byte more than the limit tells a line that is too long; one more
  // still keeps the text terminated.
  std::array<char, kMaxPasswordBytes + 2> line{};
  std::size_t length = 0;
  const qel::port::SecretLineResult read =
      qel::port::readSecretLine(fd, line.data(), kMaxPasswordBytes + 1, &length);
  int result = pwRead;
  if (read == qel::port::SecretLineResult::kNotOpen) {
    result = pwNotOpen;
  } else if (read == qel::port::SecretLineResult::kFailed) {
    result = pwReadFailed;
  } else if (read == qel::port::SecretLineResult::kTooLong || length > kMaxPasswordBytes) {
    result = pwTooLong;
  } else if (std::memchr(line.data(), '\0', length) != nullptr) {
    result = pwHasNul;
  } else {
    setUser(user, domain, line.data());
  }
  // Keeps the read's system error across the wipe. The buffer is wiped on every path, success
  // included.
  const qel::port::PreservedSystemError error;
  qel::secureWipe(line.data(), line.size());
  return result;
}

void ProcessMgt::setRedirectOutput(int on, const char* file) {
  redirectOutput_ = on != 0 ? 1 : 0;
  outputRedirector_.setFilePath(file);
}

// The state accessors lock stateMutex_ because launches, waits and terminations on other threads
// change these fields.
unsigned ProcessMgt::getState() {
  MutexLock hold(stateMutex_);
  return state_;
}

void ProcessMgt::setState(unsigned state) {
  MutexLock hold(stateMutex_);
  state_ = state;
}

void ProcessMgt::setExitCode(std::uint32_t code) {
  MutexLock hold(stateMutex_);
  exitCode_ = code;
}

std::uint32_t ProcessMgt::exitCode() {
  MutexLock hold(stateMutex_);
  return exitCode_;
}

unsigned ProcessMgt::creationFlags() {
  MutexLock hold(stateMutex_);
  return creationFlags_;
}

std::uint32_t ProcessMgt::processId() {
  MutexLock hold(stateMutex_);
  return processId_;
}

// The name, one space, then the trimmed arguments. With no arguments the result ends in a space:
// "a.exe" and "  -x " give "a.exe -x".
MString ProcessMgt::buildCommandLine() {
  MString args = commandLine_;
  args.trimLeft();
  args.trimRight();
  return processName_ + " " + args;
}

int ProcessMgt::runProcess() {
  // Without a name, the state returns to procNotStarted and -1 is returned.
  if (processNameSet_ == 0) {
    setState(procNotStarted);
    log_.setMethodName("runProcess").setMessageKey("ERR_ProcessNameNotSet").logAppError();
    return -1;
  }
  return executeProc();
}

void ProcessMgt::setRedirect(int stream, Redirect kind, const char* path) {
  // Streams 0, 1 and 2 are input, output and error; any other index is ignored. A null path is
  // stored as "".
  if (stream < 0 || stream > 2) return;
  streams_[stream].kind = kind;
  streams_[stream].path = path != nullptr ? path : "";
}

int ProcessMgt::pipesRequested() const {
  // A merged standard error follows standard output, whatever it was set to.
  const int streams = errorToOutput_ != 0 ? 2 : 3;
  for (int i = 0; i < streams; ++i) {
    if (streams_[i].kind == Redirect::kPipe) return 1;
  }
  return 0;
}

void ProcessMgt::failStart(const char* key, const MString& name, const char* second,
                           std::uint32_t error) {
  // The message is built from infoStrings_ with the name and an optional second argument. When
  // error is nonzero and the system has text for it, that text follows in parentheses.
  infoStrings_.setKey(key).addArgument(text(name));
  if (second != nullptr) infoStrings_.addArgument(second);
  startFailure_ = text(infoStrings_.buildText());
  const std::string reason = error != 0 ? qel::port::systemErrorText(error) : std::string();
  if (!reason.empty()) startFailure_ += " (" + reason + ")";
}

bool ProcessMgt::openStreams(const MString& name, std::intptr_t childEnds[3],
                             StartedStreams* parentEnds) {
  using qel::port::StreamFileMode;
  for (int i = 0; i < 3; ++i) {
    const StreamSetting& setting = streams_[i];
    std::intptr_t* parentEnd = i == 0   ? &parentEnds->input
                               : i == 1 ? &parentEnds->output
                                        : &parentEnds->error;
    if (i == 2 && errorToOutput_ != 0) continue;  // follows standard output
    switch (setting.kind) {
      case Redirect::kInherit:
        continue;
      case Redirect::kPipe: {
        std::intptr_t readEnd = qel::port::kNoStream;
        std::intptr_t writeEnd = qel::port::kNoStream;
        if (qel::port::openStreamPipe(&readEnd, &writeEnd)) {
          // For input the child reads and the parent writes; for output and error it is the other
          // way round.
          childEnds[i] = i == 0 ? readEnd : writeEnd;
          *parentEnd = i == 0 ? writeEnd : readEnd;
          continue;
        }
        // A break leaves the switch and reaches the failure report below; continue skips it.
        break;
      }
      case Redirect::kReadFile:
      case Redirect::kWriteFile:
      case Redirect::kAppendFile: {
        const StreamFileMode mode = setting.kind == Redirect::kReadFile ? StreamFileMode::kRead
                                    : setting.kind == Redirect::kWriteFile
                                        ? StreamFileMode::kWrite
                                        : StreamFileMode::kAppend;
        childEnds[i] = qel::port::openStreamFile(setting.path.c_str(), mode);
        if (childEnds[i] != qel::port::kNoStream) continue;
        break;
      }
    }
    // The error is captured before failStart and the logging can change it, and set again just
    // before logOSError. The log therefore reports the open's own error.
    const qel::port::PreservedSystemError openError;
    // "|" stands for a pipe in the message.
    const char* file = setting.kind == Redirect::kPipe ? "|" : setting.path.c_str();
    failStart("ERR_StreamFile", name, file, openError.code());
    log_.setMethodName("executeProc").setOSError(-1);
    log_.setMessageKey("ERR_StreamFile").addArgument(text(name)).addArgument(file);
    qel::port::setLastSystemError(openError.code());
    log_.logOSError(-1);
    // Ends opened before the failure stay in the arrays passed in, and launch's OwnedStreams close
    // them.
    return false;
  }
  return true;
}

ProcessMgt::StartResult ProcessMgt::start(StartedStreams* streams) {
  // Busy while an earlier start that returned streams has not been collected.
  if (launchBusy() != 0) return StartResult::kBusy;
  if (processNameSet_ == 0) {
    // runProcess sets the state and writes the log. startFailure_ is filled here because
    // runProcess does not fill it.
    runProcess();  // the same state and report as a launch without a name
    infoStrings_.setKey("ERR_ProcessNameNotSet");
    startFailure_ = text(infoStrings_.buildText());
    return StartResult::kFailed;
  }
  StartedStreams ends;
  // launch writes its argument only on success, so on failure the caller gets a
  // default-constructed StartedStreams.
  const bool started = launch(&ends) == 0;
  *streams = ends;
  return started ? StartResult::kStarted : StartResult::kFailed;
}

int ProcessMgt::launchBusy() {
  MutexLock hold(stateMutex_);
  return started_ ? 1 : 0;
}

std::intptr_t ProcessMgt::startedWaitHandle() {
  MutexLock hold(stateMutex_);
  // -1 when no start that returned streams is pending.
  return started_ ? child_.waitHandle() : -1;
}

bool ProcessMgt::collectStarted(std::uint32_t* exitCode) {
  MutexLock hold(stateMutex_);
  if (!started_) return false;
  std::uint32_t code = 0;
  // When collect fails, started_ stays set, so a later call can try again.
  if (!child_.collect(&code)) return false;
  // A time-out has settled state and code already; a termination by
  // terminate() shows as its code 102.
  if (state_ == procRunning || state_ == procTerminated) {
    exitCode_ = code;
    state_ = code == kTerminatedExitCode ? procTerminated : procRunComplete;
  }
  *exitCode = exitCode_;
  // Clearing started_ and closing child_ ends launchBusy(), so start() can launch again.
  started_ = false;
  child_.close();
  if (Debug::isOn() != 0) {
    Debug::traceText(MString("Return Code: ") + signedField(static_cast<std::int32_t>(*exitCode), 0,
                                                            1, 10, fmtLeftJustify | fmtTrimRight),
                     2);
  }
  return true;
}

void ProcessMgt::expireStarted() {
  // The name is copied under the lock, and the log is written after the lock is released.
  MString name;
  {
    MutexLock hold(stateMutex_);
    if (!started_ || state_ != procRunning) return;
    name = startedName_;
    // The kill and the new state happen under the same lock as the check, so collectStarted cannot
    // settle the state in between.
    child_.kill(kTimeoutExitCode);
    exitCode_ = kTimeoutExitCode;
    state_ = procTimeout;
  }
  traceText("WaitStatus: WAIT_TIMEOUT");
  log_.setMethodName("waitForProcess").setMessageKey("ERR_ProcessExceededRT");
  log_.addArgument(text(name)).logAppError();
}

qel::port::ChildProcess::KillResult ProcessMgt::signalStarted(bool forcibly) {
  MutexLock hold(stateMutex_);
  if (!started_) return qel::port::ChildProcess::KillResult::kAlreadyEnded;
  return child_.signal(forcibly);
}

void ProcessMgt::terminate() { terminateProcess(kTerminatedExitCode); }

std::int64_t ProcessMgt::latestProcessId() {
  MutexLock hold(stateMutex_);
  // -1 until the first successful launch. After that it is the latest child's id, even once that
  // child is collected.
  return launchedOnce_ ? static_cast<std::int64_t>(processId_) : -1;
}

int ProcessMgt::launch(StartedStreams* streams) {
  if (Debug::isOn() != 0) Debug::traceEntry("ProcessMgt::executeProc", 3);
  const MString name = processName_;
  const MString args = commandLine_;
  const MString directory = workingDirectory_;
  // Returning streams makes a start; otherwise withWait_ chooses between waiting and detached.
  const bool waiting = streams == nullptr && withWait_ != 0;
  const bool detached = streams == nullptr && withWait_ == 0;
  {
    MutexLock hold(stateMutex_);
    state_ = procStarting;
    givenPriority_ = 0;
  }
  log_.setMethodName("executeProc");
  startFailure_.clear();

  // The program name itself, then the command line's arguments.
  std::vector<std::string> argv{text(name)};
  if (commandLineSet_ != 0) {
    MString trimmed = args;
    trimmed.trimLeft();
    trimmed.trimRight();
    for (std::string& arg : qel::splitCommandLine(text(trimmed))) argv.push_back(std::move(arg));
  }
  std::vector<const char*> argvPointers;
  argvPointers.reserve(argv.size() + 1);
  for (const std::string& arg : argv) argvPointers.push_back(arg.c_str());
  argvPointers.push_back(nullptr);

  // Flags accumulate over the object's launches: a detached launch leaves
  // every later child a process group of its own.
  unsigned flags = 0;
  {
    MutexLock hold(stateMutex_);
    creationFlags_ |= priorityClass_;
    if (noWindow_ != 0) creationFlags_ |= kCreateNoWindow;
    if (newConsole_ != 0) creationFlags_ |= kCreateNewConsole;
    if (newProcessGroup_ != 0 || detached) creationFlags_ |= kCreateNewProcessGroup;
    // This snapshot feeds the trace and request.newProcessGroup. Bits added later in this launch
    // do not reach it.
    flags = creationFlags_;
  }

  // The child's ends of its standard streams are ours until the start has
  // handed them over; the parent's ends go to the caller only on success.
  struct OwnedStreams {
    // Each end starts as kNoStream. The destructor keeps the last system error, so closing cannot
    // change an error about to be reported.
    std::intptr_t ends[3] = {qel::port::kNoStream, qel::port::kNoStream, qel::port::kNoStream};
    OwnedStreams() = default;
    OwnedStreams(const OwnedStreams&) = delete;
    OwnedStreams& operator=(const OwnedStreams&) = delete;
    ~OwnedStreams() {
      const qel::port::PreservedSystemError keep;
      for (const std::intptr_t end : ends) qel::port::closeStream(end);
    }
  };
  OwnedStreams childEnds;
  OwnedStreams parentEnds;
  StartedStreams opened;
  bool streamsOpen = true;
  if (streams == nullptr && pipesRequested() != 0) {
    // Nobody would read a pipe of a launch that does not return streams.
    failStart("ERR_PipeNotRead", name, nullptr, 0);
    log_.setMessageKey("ERR_PipeNotRead").addArgument(text(name)).logAppError();
    streamsOpen = false;
  } else {
    streamsOpen = openStreams(name, childEnds.ends, &opened);
    // The parent ends go into an owner at once, so a failed launch closes them. On success they
    // are cleared below and belong to the caller.
    parentEnds.ends[0] = opened.input;
    parentEnds.ends[1] = opened.output;
    parentEnds.ends[2] = opened.error;
  }

  // Only waiting launches redirect this process's output. A failure is logged, and the launch goes
  // on with output where it was.
  if (waiting && redirectOutput_ != 0 && outputRedirector_.redirect() != 0) {
    log_.setOSError(-1);
    log_.setMessageKey("ERR_OutputRedirect").addArgument(text(outputRedirector_.filePath()));
    log_.logOSError(-1);
  }
  if (Debug::isOn() != 0) {
    Debug::traceText(MString("Creation Flags: 0x0") +
                         unsignedField(flags, 0, 1, 16, fmtLeftJustify | fmtTrimRight),
                     2);
  }

  qel::port::SpawnRequest request;
  request.program = text(name);
  request.argv = argvPointers.data();
  // Null when no directory was set.
  request.workingDirectory = workingDirectorySet_ != 0 ? text(directory) : nullptr;
  request.newProcessGroup = (flags & kCreateNewProcessGroup) != 0;
  request.detached = detached;
  request.priorityClass = priorityClass_;
  request.searchPath = searchPath_ != 0;
  request.errorToOutput = errorToOutput_ != 0;
  request.minimized = consoleMinimized_ != 0;
  request.noWindow = noWindow_ != 0;
  request.newConsole = newConsole_ != 0;
  for (int i = 0; i < 3; ++i) request.stdStreams[i] = childEnds.ends[i];

  // useDefaultUser_ equal to 1 overrides runAsUser_.
  const bool asDefaultUser = runAsUser_ == 0 || useDefaultUser_ == 1;
  bool logonFailed = false;
  bool started = false;
  bool priorityRefused = false;
  std::vector<std::string> environment;
  std::vector<const char*> envp;
  // envp points into environment's strings and request.envp points into envp. All three are locals
  // that outlive the spawn call.
  const auto passEnvironment = [&] {
    environmentEdits_.applyTo(&environment);
    envp.reserve(environment.size() + 1);
    for (const std::string& variable : environment) envp.push_back(variable.c_str());
    envp.push_back(nullptr);
    request.envp = envp.data();
  };
  if (!streamsOpen) {
    // Reported by openStreams.
  } else if (asDefaultUser) {
    traceText("Creating Process as DEFAULT User.");
    // The environment is copied and passed only when there are edits.
    if (environmentEdits_.any()) {
      environment = qel::port::environmentEntries();
      passEnvironment();
    }
    started = child_.spawn(request, &priorityRefused);
  } else {
    if (Debug::isOn() != 0) {
      Debug::traceText(MString("Creating Process as User: ") + userLogon_.getAccount(), 2);
    }
    if (userLogon_.logonAsUser() == 0) {
      logonFailed = true;
    } else {
      userLogon_.loadProfile();
      const qel::port::LogonToken& token = *userLogon_.logonToken();
      // The account's own environment, never this process's: without the
      // session's part, the account's fixed variables only.
      if (token.environment(&environment)) {
        MutexLock hold(stateMutex_);
        // The flag goes into creationFlags_ for reports and later launches; this launch's flags
        // snapshot was taken earlier and lacks it.
        creationFlags_ |= kCreateUnicodeEnvironment;
      } else {
        log_.setOSError(-1);
        log_.setMessageKey("ERR_EnvironmentBlock").addArgument(text(name));
        log_.addArgument(text(userLogon_.getLogonUser())).logOSError(-1);
      }
      passEnvironment();
      request.account = &token.identity();
      started = child_.spawn(request, &priorityRefused);
    }
  }
  // Captured right after the spawn, before logging or locking can change it. It feeds the priority
  // report and the failure messages.
  const std::uint32_t startError = qel::port::lastSystemError();

  int result = -1;
  if (started) {
    {
      MutexLock hold(stateMutex_);
      processId_ = child_.processId();
      threadId_ = child_.threadId();
      givenPriority_ = child_.priorityClass();
      state_ = procRunning;
      launchedOnce_ = true;
      // Only a start that returns streams marks the launch busy; waiting and detached launches
      // never do.
      if (streams != nullptr) {
        started_ = true;
        startedName_ = name;
      }
    }
    // A refused priority is logged, but the child keeps running.
    if (priorityRefused) {
      qel::port::setLastSystemError(startError);
      log_.setOSError(-1);
      log_.setMessageKey("ERR_PriorityNotSet").addArgument(text(name));
      log_.addArgument(text(priorityClassNames(priorityClass_))).logOSError(-1);
    }
    if (streams != nullptr) {
      // Observed from now on through collectStarted(); a logon's profile
      // stays loaded until the next launch or the destructor.
      *streams = opened;
      // Clearing the ends stops OwnedStreams from closing the ones handed to the caller.
      for (std::intptr_t& end : parentEnds.ends) end = qel::port::kNoStream;
      result = 0;
    } else if (waiting) {
      traceText("Wait for Process to terminate.");
      // The result is the exit code as an int, so 0xFFFFFFFF from a failed wait shows as -1.
      result = waitForProcess();
      if (Debug::isOn() != 0) {
        Debug::traceText(
            MString("Return Code: ") + signedField(result, 0, 1, 10, fmtLeftJustify | fmtTrimRight),
            2);
      }
      // The profile is unloaded only after a waiting launch; detached launches and starts leave it
      // loaded.
      if (runAsUser_ != 0) userLogon_.unloadProfile();
    } else {
      result = 0;
    }
    // Waiting and detached launches give up the child at once. A detached child's state stays
    // procRunning.
    if (streams == nullptr) {
      MutexLock hold(stateMutex_);
      child_.close();
    }
  } else if (streamsOpen) {
    setState(procStartFailed);
    log_.setMethodName("executeProc");
    // Queried before any logging.
    const bool directoryFailed = child_.workingDirectoryFailed();
    if (logonFailed) {
      // A logon failure is reported with error 0, so no system text is added.
      failStart("ERR_CreateProcessAsUser", name, text(userLogon_.getLogonUser()), 0);
      log_.setMessageKey("ERR_CreateProcessAsUser").addArgument(text(name));
      log_.addArgument(text(userLogon_.getLogonUser())).logAppError();
    } else {
      if (directoryFailed) {
        failStart("ERR_WorkingDirectory", name, text(directory), startError);
      } else if (runAsUser_ == 0) {
        failStart("ERR_CreateProcess", name, nullptr, startError);
      } else {
        failStart("ERR_CreateProcessAsUser", name, text(userLogon_.getLogonUser()), startError);
      }
      qel::port::setLastSystemError(startError);
      log_.setOSError(-1);
      if (directoryFailed) {
        log_.setMessageKey("ERR_WorkingDirectory").addArgument(text(name));
        log_.addArgument(text(directory));
      } else if (runAsUser_ == 0) {
        log_.setMessageKey("ERR_CreateProcess").addArgument(text(name));
      } else {
        log_.setMessageKey("ERR_CreateProcessAsUser").addArgument(text(name));
        log_.addArgument(text(userLogon_.getLogonUser()));
      }
      log_.logOSError(-1);
    }
  } else {
    // Already reported by openStreams or by the unread-pipe check.
    setState(procStartFailed);
  }
  // Whatever became of the launch, this process's output is its own again.
  if (outputRedirector_.isActive() != 0) outputRedirector_.restore();

  if (Debug::isOn() != 0) Debug::traceExit("ProcessMgt::executeProc", 3);
  return result;
}

int ProcessMgt::waitForProcess() {
  if (Debug::isOn() != 0) Debug::traceEntry("ProcessMgt::waitForProcess", 3);
  // Reset first, so an earlier launch's code is never returned.
  setExitCode(0);
  std::uint32_t code = 0;
  // killTime_ bounds the wait; dump prints it in seconds.
  switch (child_.wait(killTime_, &code)) {
    case qel::port::ChildProcess::WaitResult::kExited:
      traceText("WaitStatus: WAIT_OBJECT_0");
      setExitCode(code);
      setState(code == kTerminatedExitCode ? procTerminated : procRunComplete);
      break;
    case qel::port::ChildProcess::WaitResult::kTimedOut:
      traceText("WaitStatus: WAIT_TIMEOUT");
      log_.setMethodName("waitForProcess").setMessageKey("ERR_ProcessExceededRT");
      log_.addArgument(text(processName_)).logAppError();
      // terminateProcess sets procTerminated, then procTimeout replaces it, so a time-out always
      // ends in procTimeout with kTimeoutExitCode.
      terminateProcess(kTimeoutExitCode);
      setExitCode(kTimeoutExitCode);
      setState(procTimeout);
      break;
    case qel::port::ChildProcess::WaitResult::kFailed: {
      // Kept before the trace and the logging can change it. The exit code becomes 0xFFFFFFFF.
      const qel::port::PreservedSystemError waitError;
      traceText("WaitStatus: WAIT_FAILED");
      setExitCode(0xFFFFFFFF);
      log_.setMethodName("waitForProcess").setOSError(-1);
      log_.setMessageKey("ERR_ProcessName").addArgument(text(processName_));
      qel::port::setLastSystemError(waitError.code());
      log_.logOSError(-1);
      setState(procWaitFailed);
      break;
    }
  }
  // Read back under the lock, in case another thread's termination changed it meanwhile.
  const auto result = static_cast<int>(exitCode());
  if (Debug::isOn() != 0) Debug::traceExit("ProcessMgt::waitForProcess", 3);
  return result;
}

void ProcessMgt::terminateProcess(std::uint32_t code) {
  // Under the state lock, so that another thread's termination cannot
  // overwrite the end state a finished launch has just set.
  MString name;
  {
    MutexLock hold(stateMutex_);
    // Only a running child is killed. After waitForProcess has set procRunComplete, a later
    // terminate() does nothing.
    if (state_ != procRunning) return;
    // A pending start uses the name it was launched with; otherwise the current name is used.
    name = started_ ? startedName_ : processName_;
    const bool failed = child_.kill(code) == qel::port::ChildProcess::KillResult::kFailed;
    state_ = procTerminated;
    // Only a failed kill is logged, and outside the lock.
    if (!failed) return;
  }
  log_.setMethodName("terminateProcess").setOSError(-1);
  log_.setMessageKey("ERR_FileName").addArgument(text(name)).logOSError(-1);
}

MString ProcessMgt::creationFlagNames(unsigned flags) {
  // Only creation flags print "None" for zero. Priority names are empty when no entry matches.
  if (flags == 0) return MString("None");
  return namesOf(flags, kCreationFlagNames);
}

MString ProcessMgt::priorityClassNames(unsigned flags) {
  return namesOf(flags, kPriorityClassNames);
}

void ProcessMgt::dump(const char* title, int indent, std::ostream& out) {
  qel::writeReportHeader("ProcessMgt", title, indent, out);
  dumpData(indent, out);
}

void ProcessMgt::dumpData(int indent, std::ostream& out) {
  unsigned flags = 0;
  std::uint32_t pid = 0;
  std::uint32_t tid = 0;
  std::uint32_t code = 0;
  unsigned priority = 0;
  {
    MutexLock hold(stateMutex_);
    // The class the child actually got comes first. Before any launch, or when it is 0, the
    // requested class is shown.
    priority = givenPriority_ != 0 ? givenPriority_ : priorityClass_;
    flags = creationFlags_;
    pid = processId_;
    tid = threadId_;
    code = exitCode_;
  }
  const std::string pad(indent > 0 ? static_cast<std::size_t>(indent) : 0, ' ');
  out << pad << "Application  Name:  " << processName_ << '\n';
  if (commandLineSet_ != 0) {
    out << pad << "Command Line:       " << commandLine_ << '\n';
  } else {
    out << pad << "Command Line:       NOT explicitly set." << '\n';
  }
  out << pad << "Working Directory:  ";
  if (workingDirectorySet_ != 0) {
    out << workingDirectory_ << '\n';
  } else {
    out << "NOT explicitly set." << '\n';
  }
  out << pad << "Execution Model:    " << (withWait_ != 0 ? "With Wait" : "WithOUT Wait") << '\n';
  // Detached launches print fixed text instead of the state.
  out << pad << "Current State:      "
      << (withWait_ != 0 ? stateText(getState()) : "Process DETACHED, State unknown.") << '\n';
  out << pad << "Create Flags:       " << creationFlagNames(flags) << '\n';
  out << pad << "Process Id:         " << pid << '\n';
  out << pad << "Thread Id:          " << tid << '\n';
  out << pad << "Process Priority:   " << priorityClassNames(priority) << '\n';
  out << pad << "Time(Kill Proc):    " << killTime_ << " (secs)" << '\n';
  out << pad << "Exit Code:          " << code << '\n';
  // The logon details go three columns deeper than the rest.
  if (runAsUser_ != 0) userLogon_.dump("", indent + 3, out);
  out << std::endl;
}
