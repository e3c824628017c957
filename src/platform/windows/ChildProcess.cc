// Children are started with CreateProcessA (CreateProcessAsUserA for
// another account), which never copies this process's memory.
//
// The argument vector is joined into one command line by the rules the
// runtime's argument splitter reads back (and that the library's own
// splitter follows), so every argument reaches the program exactly.
//
// Only the three standard handles are inherited: inheritable duplicates are
// handed over through the extended start-up information's handle list, so
// no other inheritable handle of this process (the JVM has many) leaks into
// the child. Where the system cannot restrict the list, the child inherits
// as plain CreateProcess does.
//
// A child leading a process group is started suspended and put into a job
// object of its own before it runs: every process it starts joins the job,
// so ending the job ends them all, the twin of killing a POSIX process
// group. The job does not end them when it is closed: a child left running
// runs on.
#include "platform/ChildProcess.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SystemError.h"

namespace qel::port {

namespace {

constexpr DWORD kPriorityClasses = IDLE_PRIORITY_CLASS | BELOW_NORMAL_PRIORITY_CLASS |
                                   NORMAL_PRIORITY_CLASS | ABOVE_NORMAL_PRIORITY_CLASS |
                                   HIGH_PRIORITY_CLASS | REALTIME_PRIORITY_CLASS;

// The header keeps handles as integers, free of <windows.h>.
HANDLE asHandle(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);  // NOLINT(performance-no-int-to-ptr)
}
std::intptr_t asValue(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Appends arg quoted so that the runtime's splitter reads it back as one
// argument: quotes only where needed, backslashes doubled only where they
// come before a quote.
void appendQuoted(const char* arg, std::string& line) {
  const std::string text = arg;
  if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += text;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      line.append(2 * backslashes + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line += c;
  }
  // The closing quote must not be escaped by a trailing backslash.
  line.append(2 * backslashes, '\\');
  line += '"';
}

std::string commandLineOf(const char* const* argv) {
  std::string line;
  for (const char* const* arg = argv; *arg != nullptr; ++arg) {
    if (arg != argv) line += ' ';
    appendQuoted(*arg, line);
  }
  return line;
}

// "NAME=value" texts as an environment block: each ends with a zero byte,
// and one more ends the block.
std::vector<char> environmentBlockOf(const char* const* envp) {
  std::vector<char> block;
  for (const char* const* e = envp; *e != nullptr; ++e) {
    block.insert(block.end(), *e, *e + std::char_traits<char>::length(*e));
    block.push_back('\0');
  }
  block.push_back('\0');
  if (block.size() == 1) block.push_back('\0');  // an empty block is two zero bytes
  return block;
}

// Inheritable duplicates of the child's three standard handles (this
// process's own unless the request names others), closed by the destructor;
// the handle list that names only them.
class InheritedStdHandles {
 public:
  explicit InheritedStdHandles(const SpawnRequest& request) {
    static constexpr DWORD kWhich[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE sources[3];
    for (int i = 0; i < 3; ++i) {
      sources[i] = request.stdStreams[i] != kNoStream ? asHandle(request.stdStreams[i])
                                                      : GetStdHandle(kWhich[i]);
    }
    if (request.errorToOutput) sources[2] = sources[1];
    for (int i = 0; i < 3; ++i) {
      const HANDLE h = sources[i];
      HANDLE dup = nullptr;
      if (h != nullptr && h != INVALID_HANDLE_VALUE &&
          DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &dup, 0, TRUE,
                          DUPLICATE_SAME_ACCESS) != FALSE) {
        std_[i] = dup;
        list_.push_back(dup);
      }
    }
    if (list_.empty()) return;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_ = std::make_unique<unsigned char[]>(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (InitializeProcThreadAttributeList(attributes, 1, 0, &size) == FALSE) {
      storage_.reset();
      return;
    }
    if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list_.data(),
                                  list_.size() * sizeof(HANDLE), nullptr, nullptr) == FALSE) {
      DeleteProcThreadAttributeList(attributes);
      storage_.reset();
    }
  }
  ~InheritedStdHandles() {
    const PreservedSystemError keep;
    if (storage_ != nullptr) {
      DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get()));
    }
    for (const HANDLE h : list_) CloseHandle(h);
  }
  InheritedStdHandles(const InheritedStdHandles&) = delete;
  InheritedStdHandles& operator=(const InheritedStdHandles&) = delete;

  bool any() const { return !list_.empty(); }
  HANDLE get(int i) const { return std_[i]; }
  // Null when the system cannot restrict inheritance to the list.
  LPPROC_THREAD_ATTRIBUTE_LIST attributes() const {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
  }

 private:
  HANDLE std_[3] = {nullptr, nullptr, nullptr};
  std::vector<HANDLE> list_;
  std::unique_ptr<unsigned char[]> storage_;
};

// The file SearchPath finds for name along the PATH of envp (this
// process's when envp is null or has none), trying the extension ".exe"
// when name has none; empty when there is none.
std::string searchPathFor(const char* name, const char* const* envp) {
  std::string path;
  bool inEnvp = false;
  for (const char* const* e = envp; e != nullptr && *e != nullptr; ++e) {
    if (_strnicmp(*e, "PATH=", 5) == 0) {
      path = *e + 5;
      inEnvp = true;
      break;
    }
  }
  if (!inEnvp) {
    const char* own = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): read-only use
    if (own != nullptr) path = own;
  }
  char buffer[MAX_PATH];
  const DWORD n = SearchPathA(path.c_str(), name, ".exe", MAX_PATH, buffer, nullptr);
  return n > 0 && n < MAX_PATH ? std::string(buffer, n) : std::string();
}

bool fail(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

bool ChildProcess::spawn(const SpawnRequest& request, bool* priorityRefused) {
  close();
  workingDirectoryFailed_ = false;
  priorityClass_ = 0;
  if (priorityRefused != nullptr) *priorityRefused = false;
  if (request.program == nullptr || request.argv == nullptr || request.argv[0] == nullptr) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  // CreateProcess may write into the command line.
  std::string commandLine = commandLineOf(request.argv);
  std::string found;
  const char* program = request.program;
  if (request.searchPath && std::strpbrk(program, "\\/:") == nullptr) {
    found = searchPathFor(program, request.envp);
    if (found.empty()) return fail(ERROR_FILE_NOT_FOUND);
    program = found.c_str();
  }
  std::vector<char> environment;
  if (request.envp != nullptr) environment = environmentBlockOf(request.envp);

  // As on POSIX, another account starts in its home directory unless told
  // otherwise.
  const char* directory = request.workingDirectory;
  if (directory == nullptr && request.account != nullptr && !request.account->home.empty()) {
    directory = request.account->home.c_str();
  }
  const bool group = request.newProcessGroup && !request.detached;
  DWORD flags = request.priorityClass & kPriorityClasses;
  if (request.newProcessGroup || request.detached) flags |= CREATE_NEW_PROCESS_GROUP;
  if (group) flags |= CREATE_SUSPENDED;  // into the job before it runs

  if (request.noWindow) flags |= CREATE_NO_WINDOW;
  if (request.newConsole) flags |= CREATE_NEW_CONSOLE;

  const InheritedStdHandles inherited(request);
  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = sizeof startup.StartupInfo;
  if (request.minimized) {
    startup.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_SHOWMINIMIZED;
  }
  if (inherited.any()) {
    startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inherited.get(0);
    startup.StartupInfo.hStdOutput = inherited.get(1);
    startup.StartupInfo.hStdError = inherited.get(2);
    if (inherited.attributes() != nullptr) {
      startup.StartupInfo.cb = sizeof startup;
      startup.lpAttributeList = inherited.attributes();
      flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
  }

  PROCESS_INFORMATION info{};
  BOOL created = FALSE;
  char* env = environment.empty() ? nullptr : environment.data();
  if (request.account != nullptr) {
    created =
        CreateProcessAsUserA(static_cast<HANDLE>(request.account->systemToken), program,
                             commandLine.data(), nullptr, nullptr, inherited.any() ? TRUE : FALSE,
                             flags, env, directory, &startup.StartupInfo, &info);
  } else {
    created = CreateProcessA(program, commandLine.data(), nullptr, nullptr,
                             inherited.any() ? TRUE : FALSE, flags, env, directory,
                             &startup.StartupInfo, &info);
  }
  if (created == FALSE) {
    // The system blames a missing or unusable directory with the same codes
    // as a missing program: the directory itself tells which it was.
    if (request.workingDirectory != nullptr) {
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesA(request.workingDirectory);
      workingDirectoryFailed_ =
          attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
      SetLastError(workingDirectoryFailed_ && attributes != INVALID_FILE_ATTRIBUTES
                       ? ERROR_DIRECTORY
                       : error);
    }
    return false;
  }

  if (group) {
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    // A system that refuses (nested jobs before Windows 8) leaves the
    // child on its own: kill() then ends the child alone.
    if (job != nullptr && AssignProcessToJobObject(job, info.hProcess) != FALSE) {
      group_ = asValue(job);
    } else if (job != nullptr) {
      CloseHandle(job);
    }
    ResumeThread(info.hThread);
  }
  CloseHandle(info.hThread);

  DWORD refusal = ERROR_SUCCESS;
  const DWORD wanted = request.priorityClass & kPriorityClasses;
  priorityClass_ = request.priorityClass;
  if (wanted != 0 && wanted != NORMAL_PRIORITY_CLASS) {
    // The system quietly gives less than real-time to a caller without the
    // right to raise priorities: what the child got tells.
    const DWORD got = GetPriorityClass(info.hProcess);
    if (got != 0 && got != wanted) {
      refusal = ERROR_PRIVILEGE_NOT_HELD;
      priorityClass_ = got;
    }
  }

  processId_ = static_cast<std::uint32_t>(info.dwProcessId);
  threadId_ = static_cast<std::uint32_t>(info.dwThreadId);
  if (request.detached) {
    CloseHandle(info.hProcess);  // not ours to observe
    ended_ = true;
  } else {
    const std::lock_guard<std::mutex> hold(lock_);
    handle_ = asValue(info.hProcess);
    leadsGroup_ = request.newProcessGroup;
  }
  if (refusal != ERROR_SUCCESS) {
    if (priorityRefused != nullptr) *priorityRefused = true;
    SetLastError(refusal);
  }
  return true;
}

ChildProcess::WaitResult ChildProcess::wait(std::uint32_t timeoutMs, std::uint32_t* exitCode) {
  const std::intptr_t handle = handle_;  // changed only by the owner's spawn() and close()
  if (handle < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WaitResult::kFailed;
  }
  // kNoTimeLimit is INFINITE. The wait needs no lock: kill() never closes
  // the handle.
  const DWORD rc = WaitForSingleObject(asHandle(handle), timeoutMs);
  if (rc == WAIT_TIMEOUT) return WaitResult::kTimedOut;
  if (rc != WAIT_OBJECT_0) return WaitResult::kFailed;
  const std::lock_guard<std::mutex> hold(lock_);
  if (!ended_) {
    DWORD code = 0;
    if (GetExitCodeProcess(asHandle(handle_), &code) == FALSE) return WaitResult::kFailed;
    ended_ = true;
    exitCode_ = code;
  }
  *exitCode = exitCode_;
  return WaitResult::kExited;
}

bool ChildProcess::collect(std::uint32_t* exitCode) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (handle_ < 0) return false;
  if (!ended_) {
    DWORD code = 0;
    if (WaitForSingleObject(asHandle(handle_), 0) != WAIT_OBJECT_0 ||
        GetExitCodeProcess(asHandle(handle_), &code) == FALSE) {
      return false;
    }
    ended_ = true;
    exitCode_ = code;
  }
  *exitCode = exitCode_;
  return true;
}

ChildProcess::KillResult ChildProcess::kill(std::uint32_t exitCode) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (handle_ < 0 || ended_) return KillResult::kAlreadyEnded;
  const HANDLE process = asHandle(handle_);
  const bool endedBefore = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  // Whatever the child's own fate, the processes it started go with it.
  const bool groupEnded = group_ >= 0 && TerminateJobObject(asHandle(group_), exitCode) != FALSE;
  if (endedBefore) return KillResult::kAlreadyEnded;
  if (!groupEnded && TerminateProcess(process, exitCode) == FALSE) {
    const PreservedSystemError keep;
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ? KillResult::kAlreadyEnded
                                                            : KillResult::kFailed;
  }
  killed_ = true;
  killCode_ = exitCode;
  return KillResult::kKilled;
}

// Windows has no polite request to end a process: both ways terminate it,
// with exit code 1 as the JDK's destroy() gives.
ChildProcess::KillResult ChildProcess::signal(bool /*forcibly*/) { return kill(1); }

void ChildProcess::close() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (handle_ >= 0) {
    // Termination completes asynchronously: a killed child is seen to the
    // end, as POSIX reaps it.
    if (killed_ && !ended_) WaitForSingleObject(asHandle(handle_), INFINITE);
    CloseHandle(asHandle(handle_));
  }
  if (group_ >= 0) CloseHandle(asHandle(group_));
  handle_ = group_ = -1;
  processId_ = threadId_ = 0;
  leadsGroup_ = ended_ = killed_ = false;
  exitCode_ = killCode_ = 0;
}

}  // namespace qel::port
