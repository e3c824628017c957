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
#include "platform/SecretInput.h"
#include "platform/SystemError.h"
#include "process/CommandLine.h"
#include "process/ReportLayout.h"

namespace {

using qel::MutexLock;

const char* text(const MString& s) { return s.cStr() != nullptr ? s.cStr() : ""; }

struct FlagName {
  unsigned bit;
  const char* name;
};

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
    if (names.isEmpty() == 0) names.append(", ");
    names.append(entry.name);
  }
  return names;
}

// Report texts of the states, waiting model; empty for states without one.
const char* stateText(unsigned state) {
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
  return state < sizeof kTexts / sizeof kTexts[0] ? kTexts[state] : "";
}

}  // namespace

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
  processNameSet_ = 1;
}

void ProcessMgt::setCommandLine(const char* commandLine) {
  commandLine_ = MString(commandLine != nullptr ? commandLine : "");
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
  const qel::port::PreservedSystemError error;
  qel::secureWipe(line.data(), line.size());
  return result;
}

void ProcessMgt::setRedirectOutput(int on, const char* file) {
  redirectOutput_ = on != 0 ? 1 : 0;
  outputRedirector_.setFilePath(file);
}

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

MString ProcessMgt::buildCommandLine() {
  MString args = commandLine_;
  args.trimLeft();
  args.trimRight();
  return processName_ + " " + args;
}

int ProcessMgt::runProcess() {
  if (processNameSet_ == 0) {
    setState(procNotStarted);
    log_.setMethodName("runProcess").setMessageKey("ERR_ProcessNameNotSet").logAppError();
    return -1;
  }
  return executeProc();
}

int ProcessMgt::executeProc() {
  if (Debug::isOn() != 0) Debug::traceEntry("ProcessMgt::executeProc", 3);
  const MString name = processName_;
  const MString args = commandLine_;
  const MString directory = workingDirectory_;
  {
    MutexLock hold(stateMutex_);
    state_ = procStarting;
    givenPriority_ = 0;
  }
  log_.setMethodName("executeProc");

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
    if (newProcessGroup_ != 0 || withWait_ == 0) creationFlags_ |= kCreateNewProcessGroup;
    flags = creationFlags_;
  }

  if (withWait_ != 0 && redirectOutput_ != 0 && outputRedirector_.redirect() != 0) {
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
  request.workingDirectory = workingDirectorySet_ != 0 ? text(directory) : nullptr;
  request.newProcessGroup = (flags & kCreateNewProcessGroup) != 0;
  request.detached = withWait_ == 0;
  request.priorityClass = priorityClass_;

  const bool asDefaultUser = runAsUser_ == 0 || useDefaultUser_ == 1;
  bool logonFailed = false;
  bool started = false;
  bool priorityRefused = false;
  if (asDefaultUser) {
    traceText("Creating Process as DEFAULT User.");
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
      std::vector<std::string> environment;
      if (token.environment(&environment)) {
        MutexLock hold(stateMutex_);
        creationFlags_ |= kCreateUnicodeEnvironment;
      } else {
        log_.setOSError(-1);
        log_.setMessageKey("ERR_EnvironmentBlock").addArgument(text(name));
        log_.addArgument(text(userLogon_.getLogonUser())).logOSError(-1);
      }
      std::vector<const char*> envp;
      envp.reserve(environment.size() + 1);
      for (const std::string& variable : environment) envp.push_back(variable.c_str());
      envp.push_back(nullptr);
      request.envp = envp.data();
      request.account = &token.identity();
      started = child_.spawn(request, &priorityRefused);
    }
  }
  const std::uint32_t startError = qel::port::lastSystemError();

  int result = -1;
  if (started) {
    {
      MutexLock hold(stateMutex_);
      processId_ = child_.processId();
      threadId_ = child_.threadId();
      givenPriority_ = child_.priorityClass();
      state_ = procRunning;
    }
    if (priorityRefused) {
      qel::port::setLastSystemError(startError);
      log_.setOSError(-1);
      log_.setMessageKey("ERR_PriorityNotSet").addArgument(text(name));
      log_.addArgument(text(priorityClassNames(priorityClass_))).logOSError(-1);
    }
    if (withWait_ != 0) {
      traceText("Wait for Process to terminate.");
      result = waitForProcess();
      if (Debug::isOn() != 0) {
        Debug::traceText(
            MString("Return Code: ") + signedField(result, 0, 1, 10, fmtLeftJustify | fmtTrimRight),
            2);
      }
      if (runAsUser_ != 0) userLogon_.unloadProfile();
    } else {
      result = 0;
    }
    child_.close();
  } else {
    setState(procStartFailed);
    log_.setMethodName("executeProc");
    if (logonFailed) {
      log_.setMessageKey("ERR_CreateProcessAsUser").addArgument(text(name));
      log_.addArgument(text(userLogon_.getLogonUser())).logAppError();
    } else {
      qel::port::setLastSystemError(startError);
      log_.setOSError(-1);
      if (child_.workingDirectoryFailed()) {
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
  }
  // Whatever became of the launch, this process's output is its own again.
  if (outputRedirector_.isActive() != 0) outputRedirector_.restore();

  if (Debug::isOn() != 0) Debug::traceExit("ProcessMgt::executeProc", 3);
  return result;
}

int ProcessMgt::waitForProcess() {
  if (Debug::isOn() != 0) Debug::traceEntry("ProcessMgt::waitForProcess", 3);
  setExitCode(0);
  std::uint32_t code = 0;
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
      terminateProcess(kTimeoutExitCode);
      setExitCode(kTimeoutExitCode);
      setState(procTimeout);
      break;
    case qel::port::ChildProcess::WaitResult::kFailed: {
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
  const auto result = static_cast<int>(exitCode());
  if (Debug::isOn() != 0) Debug::traceExit("ProcessMgt::waitForProcess", 3);
  return result;
}

void ProcessMgt::terminateProcess(std::uint32_t code) {
  if (getState() != procRunning) return;
  if (child_.kill(code) == qel::port::ChildProcess::KillResult::kFailed) {
    log_.setMethodName("terminateProcess").setOSError(-1);
    log_.setMessageKey("ERR_FileName").addArgument(text(processName_)).logOSError(-1);
  }
  setState(procTerminated);
}

MString ProcessMgt::creationFlagNames(unsigned flags) {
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
  out << pad << "Current State:      "
      << (withWait_ != 0 ? stateText(getState()) : "Process DETACHED, State unknown.") << '\n';
  out << pad << "Create Flags:       " << creationFlagNames(flags) << '\n';
  out << pad << "Process Id:         " << pid << '\n';
  out << pad << "Thread Id:          " << tid << '\n';
  out << pad << "Process Priority:   " << priorityClassNames(priority) << '\n';
  out << pad << "Time(Kill Proc):    " << killTime_ << " (secs)" << '\n';
  out << pad << "Exit Code:          " << code << '\n';
  if (runAsUser_ != 0) userLogon_.dump("", indent + 3, out);
  out << std::endl;
}
