// Children are started vfork-style: clone(CLONE_VM | CLONE_VFORK) runs a
// small function on a stack of its own, in this process's memory, until it
// calls execve; this thread sleeps meanwhile. Nothing of the JVM's address
// space is copied, however large its heap.
//
// The child shares this process's memory while its other threads run, so
// between clone and execve it makes raw system calls only: no allocation, no
// locks, no glibc wrappers that keep process-wide state (the set-id wrappers
// signal every thread of the process, which would be ours). What it has to
// say (why exec failed, whether its priority was refused) it writes into a
// record on this thread's stack, which this thread reads once it resumes.
//
// A waited-for child is observed through a pidfd: poll() for the time limit,
// waitid(P_PIDFD) to reap it. A detached program is started by an
// intermediate child that exits at once, so the program is re-parented and
// never becomes a zombie of ours. Nothing here waits for "any child".
//
// A child that changes its credentials while it shares this process's memory
// resets the dumpable flag of that memory, which is the JVM's: the flag is put
// back once the child has left it (at execve), and launches as another
// account take turns so that none of them reads another's reset as the
// JVM's own value.
#include "platform/ChildProcess.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SystemError.h"

extern char** environ;

#ifndef P_PIDFD
#define P_PIDFD static_cast<idtype_t>(3)
#endif
#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x00001000
#endif

// Code that runs in a child sharing this process's memory: no sanitizer
// bookkeeping (it would record the child's stack in the parent's state).
#define QEL_CHILD_CODE __attribute__((noinline, no_sanitize("address", "undefined", "thread")))

namespace qel::port {

namespace {

constexpr std::size_t kChildStackBytes = std::size_t{64} * 1024;

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

// glibc's clone. ThreadSanitizer intercepts clone and treats every call as
// a fork, re-initialising its state in what is, with CLONE_VM, our own
// memory; its builds go to the C library directly.
CloneFunction realClone() {
#if defined(__SANITIZE_THREAD__)
  static const CloneFunction fn = [] {
    void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    void* sym = libc != nullptr ? dlsym(libc, "clone") : nullptr;
    return sym != nullptr ? reinterpret_cast<CloneFunction>(sym) : &clone;
  }();
  return fn;
#else
  return &clone;
#endif
}

// Written by the children before they exec or exit, read by the parent
// after it resumes (the kernel orders the two: the parent sleeps until the
// child has left its memory).
struct ChildRecord {
  const char* program;
  const char* const* candidates;  // PATH search: the files to try in order; null: program
  const char* const* argv;
  const char* const* envp;
  const char* workingDirectory;
  const char* home;  // when workingDirectory is null and an account is given
  bool setIds;
  std::uint32_t uid;
  std::uint32_t gid;
  const std::uint32_t* groups;
  std::size_t groupCount;
  bool newProcessGroup;
  bool setPriority;
  int priority;
  char* programStack;  // top of the detached program's stack
  int stdStreams[3];   // -1: leave the inherited one
  bool errorToOutput;
  CloneFunction clone;
  volatile int error;
  volatile int failedInWorkingDirectory;
  volatile int priorityError;
  volatile pid_t programPid;
};

// The kernel's sigaction layout for rt_sigaction.
struct KernelSigaction {
  void* handler;
  unsigned long flags;
  void* restorer;
  unsigned long mask;
};

constexpr unsigned long kAllSignals = ~0UL;
constexpr int kMaxSignal = 64;

QEL_CHILD_CODE void childFail(ChildRecord* record, long error) {
  record->error = static_cast<int>(error);
  syscall(SYS_exit, 127);
}

QEL_CHILD_CODE long rawErrno(long rc) { return rc == -1 ? errno : 0; }

// Default dispositions for every signal, then an empty mask: the parent
// blocked everything before clone, so no handler of the JVM runs here.
QEL_CHILD_CODE void resetSignals() {
  KernelSigaction dfl;
  dfl.handler = nullptr;  // SIG_DFL
  dfl.flags = 0;
  dfl.restorer = nullptr;
  dfl.mask = 0;
  for (int sig = 1; sig <= kMaxSignal; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    syscall(SYS_rt_sigaction, sig, &dfl, nullptr, sizeof(unsigned long));
  }
  const unsigned long none = 0;
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof(unsigned long));
}

// Closes every descriptor above standard error. close_range needs Linux
// 5.9; older kernels get each descriptor up to the limit marked close-on-exec.
QEL_CHILD_CODE void closeOtherDescriptors() {
  if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
  struct rlimit limit;
  long top = 65536;
  if (syscall(SYS_prlimit64, 0, RLIMIT_NOFILE, nullptr, &limit) == 0 &&
      limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < static_cast<rlim_t>(top)) {
    top = static_cast<long>(limit.rlim_cur);
  }
  for (long fd = 3; fd < top; ++fd) syscall(SYS_fcntl, fd, F_SETFD, FD_CLOEXEC);
}

// Working directory, priority, descriptors, exec: the steps every program
// start takes in the process that becomes the program.
QEL_CHILD_CODE void becomeProgram(ChildRecord* r) {
  // The priority first: raising it may need the rights given up below.
  if (r->setPriority) {
    const long err = rawErrno(syscall(SYS_setpriority, PRIO_PROCESS, 0, r->priority));
    if (err != 0) r->priorityError = static_cast<int>(err);
  }
  if (r->setIds) {
    long err = rawErrno(syscall(SYS_setgroups, r->groupCount, r->groups));
    if (err == 0) err = rawErrno(syscall(SYS_setgid, r->gid));
    if (err == 0) err = rawErrno(syscall(SYS_setuid, r->uid));
    if (err != 0) childFail(r, err);
  }
  // As the account, so that its own rights decide where it may start.
  if (r->workingDirectory != nullptr) {
    const long err = rawErrno(syscall(SYS_chdir, r->workingDirectory));
    if (err != 0) {
      r->failedInWorkingDirectory = 1;
      childFail(r, err);
    }
  } else if (r->home != nullptr && syscall(SYS_chdir, r->home) != 0) {
    syscall(SYS_chdir, "/");
  }
  for (int target = 0; target < 3; ++target) {
    const int fd = r->stdStreams[target];
    if (fd < 0) continue;
    // dup2 onto itself keeps close-on-exec set: clear it instead.
    const long rc =
        fd == target ? syscall(SYS_fcntl, fd, F_SETFD, 0) : syscall(SYS_dup2, fd, target);
    if (rc == -1) childFail(r, errno);
  }
  if (r->errorToOutput && syscall(SYS_dup2, 1, 2) == -1) childFail(r, errno);
  closeOtherDescriptors();
  if (r->candidates == nullptr) {
    syscall(SYS_execve, r->program, r->argv, r->envp);
    childFail(r, errno);
  }
  // execvp's rule: go on past files that are missing or not ours to run,
  // stop at any other failure; denied access wins over not found.
  long err = ENOENT;
  for (const char* const* file = r->candidates; *file != nullptr; ++file) {
    syscall(SYS_execve, *file, r->argv, r->envp);
    const long e = errno;
    if (e == EACCES) {
      err = EACCES;
    } else if (e != ENOENT && e != ENOTDIR) {
      childFail(r, e);
    }
  }
  childFail(r, err);
}

QEL_CHILD_CODE int waitedChildMain(void* arg) {
  auto* r = static_cast<ChildRecord*>(arg);
  resetSignals();
  if (r->newProcessGroup) {
    const long err = rawErrno(syscall(SYS_setpgid, 0, 0));
    if (err != 0) childFail(r, err);
  }
  becomeProgram(r);
  return 127;
}

QEL_CHILD_CODE int detachedProgramMain(void* arg) {
  auto* r = static_cast<ChildRecord*>(arg);
  // Not a group leader (its group is the intermediate's), so setsid works:
  // a session and a process group of its own.
  const long err = rawErrno(syscall(SYS_setsid));
  if (err != 0) childFail(r, err);
  becomeProgram(r);
  return 127;
}

QEL_CHILD_CODE int intermediateMain(void* arg) {
  auto* r = static_cast<ChildRecord*>(arg);
  resetSignals();
  const pid_t pid =
      r->clone(detachedProgramMain, r->programStack, CLONE_VM | CLONE_VFORK | SIGCHLD, r);
  if (pid == -1) {
    childFail(r, errno);
  }
  r->programPid = pid;
  syscall(SYS_exit, 0);
  return 0;
}

// Blocks every signal of the calling thread (glibc's internal ones too)
// for the life of the object.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &kAllSignals, &saved_, sizeof(unsigned long));
  }
  ~AllSignalsBlocked() {
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &saved_, nullptr, sizeof(unsigned long));
  }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  unsigned long saved_ = 0;
};

class ChildStacks {
 public:
  explicit ChildStacks(std::size_t count) : bytes_(count * kChildStackBytes) {
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                   -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
  }
  ~ChildStacks() {
    if (base_ != nullptr) munmap(base_, bytes_);
  }
  ChildStacks(const ChildStacks&) = delete;
  ChildStacks& operator=(const ChildStacks&) = delete;

  bool ok() const { return base_ != nullptr; }
  // The top of stack i (stacks grow down).
  char* top(std::size_t i) const { return base_ + (i + 1) * kChildStackBytes; }

 private:
  std::size_t bytes_;
  char* base_ = nullptr;
};

// Reaps a child known to have ended or to be ending.
bool reap(idtype_t type, id_t id, siginfo_t* info) {
  for (;;) {
    std::memset(info, 0, sizeof *info);
    if (waitid(type, id, info, WEXITED) == 0) return true;
    if (errno != EINTR) return false;
  }
}

std::uint32_t exitCodeOf(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return static_cast<std::uint32_t>(info.si_status);
  return 128u + static_cast<std::uint32_t>(info.si_status);  // ended by a signal
}

// The nice value of a priority class; false for normal (left alone).
bool niceValueOf(std::uint32_t priorityClass, int* nice) {
  static constexpr struct {
    std::uint32_t bit;
    int nice;
  } kNice[] = {{0x40, 19}, {0x4000, 10}, {0x8000, -7}, {0x80, -14}, {0x100, -20}};
  for (const auto& entry : kNice) {
    if ((priorityClass & entry.bit) != 0) {
      *nice = entry.nice;
      return true;
    }
  }
  return false;
}

// The files execvp would try for name: each PATH entry joined with it (an
// empty entry is the working directory).
std::vector<std::string> searchCandidates(const char* name, const char* const* envp) {
  const char* path = "/bin:/usr/bin";
  for (const char* const* e = envp; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, "PATH=", 5) == 0) {
      path = *e + 5;
      break;
    }
  }
  std::vector<std::string> files;
  for (const char* p = path;; ++p) {
    const char* end = std::strchr(p, ':');
    const std::string dir(p, end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p));
    files.push_back(dir.empty() ? name : dir + (dir.back() == '/' ? "" : "/") + name);
    if (end == nullptr) break;
    p = end;
  }
  return files;
}

// The priority class nearest to a nice value (the midpoints between the
// values niceValueOf gives).
std::uint32_t priorityClassOf(int nice) {
  if (nice >= 15) return 0x40;
  if (nice >= 5) return 0x4000;
  if (nice >= -3) return 0x20;
  if (nice >= -10) return 0x8000;
  if (nice >= -17) return 0x80;
  return 0x100;
}

// An ignored SIGCHLD (or SA_NOCLDWAIT) makes the kernel reap children as
// they end, exit status and all; the default disposition ignores the signal
// just the same but keeps the status for waitid.
void keepChildExitStatus() {
  struct sigaction current {};
  if (sigaction(SIGCHLD, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGCHLD, &dfl, nullptr);
  } else if ((current.sa_flags & SA_NOCLDWAIT) != 0) {
    current.sa_flags &= ~SA_NOCLDWAIT;
    sigaction(SIGCHLD, &current, nullptr);
  }
}

// For a launch whose child changes credentials in this process's memory:
// one at a time, and the dumpable flag as it was afterwards.
class DumpableFlagKept {
 public:
  explicit DumpableFlagKept(bool active) : active_(active) {
    if (!active_) return;
    mutex().lock();
    saved_ = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
  }
  ~DumpableFlagKept() {
    if (!active_) return;
    if ((saved_ == 0 || saved_ == 1) && prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != saved_) {
      prctl(PR_SET_DUMPABLE, saved_, 0, 0, 0);
    }
    mutex().unlock();
  }
  DumpableFlagKept(const DumpableFlagKept&) = delete;
  DumpableFlagKept& operator=(const DumpableFlagKept&) = delete;

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  bool active_;
  int saved_ = -1;
};

std::int64_t monotonicMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

bool ChildProcess::spawn(const SpawnRequest& request, bool* priorityRefused) {
  close();
  workingDirectoryFailed_ = false;
  priorityClass_ = 0;
  if (priorityRefused != nullptr) *priorityRefused = false;
  if (request.program == nullptr || request.argv == nullptr) {
    setLastSystemError(EINVAL);
    return false;
  }
  const char* const* envp = request.envp != nullptr ? request.envp : environ;
  std::vector<std::string> candidates;
  std::vector<const char*> candidatePointers;
  if (request.searchPath && request.program[0] != '\0' &&
      std::strchr(request.program, '/') == nullptr) {
    candidates = searchCandidates(request.program, envp);
    for (const std::string& file : candidates) candidatePointers.push_back(file.c_str());
    candidatePointers.push_back(nullptr);
  }
  // A relative program name means a file relative to this process's
  // directory, also when the child starts elsewhere.
  std::string program = request.program;
  const bool changesDirectory = request.workingDirectory != nullptr || request.account != nullptr;
  if (candidates.empty() && changesDirectory && !program.empty() && program[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    program = std::string(cwd) + "/" + program;
  }

  const std::size_t stackCount = request.detached ? 2 : 1;
  ChildStacks stacks(stackCount);
  if (!stacks.ok()) return false;

  ChildRecord record{};
  record.program = program.c_str();
  record.candidates = candidates.empty() ? nullptr : candidatePointers.data();
  record.argv = request.argv;
  record.envp = envp;
  for (int i = 0; i < 3; ++i) {
    record.stdStreams[i] = request.stdStreams[i] >= 0 && request.stdStreams[i] <= INT_MAX
                               ? static_cast<int>(request.stdStreams[i])
                               : -1;
  }
  record.errorToOutput = request.errorToOutput;
  record.workingDirectory = request.workingDirectory;
  if (request.account != nullptr) {
    static_assert(sizeof(gid_t) == sizeof(std::uint32_t), "group ids are 32-bit");
    record.setIds = true;
    record.uid = request.account->uid;
    record.gid = request.account->gid;
    record.groups = request.account->groups.data();
    record.groupCount = request.account->groups.size();
    record.home = request.account->home.c_str();
  }
  record.newProcessGroup = request.newProcessGroup;
  record.setPriority = niceValueOf(request.priorityClass, &record.priority);
  record.programStack = request.detached ? stacks.top(1) : nullptr;
  record.clone = realClone();

  if (!request.detached) keepChildExitStatus();

  int pidfd = -1;
  pid_t pid = -1;
  int cloneError = 0;
  {
    const DumpableFlagKept dumpable(record.setIds);
    AllSignalsBlocked blocked;
    if (request.detached) {
      pid =
          record.clone(intermediateMain, stacks.top(0), CLONE_VM | CLONE_VFORK | SIGCHLD, &record);
    } else {
      pid = record.clone(waitedChildMain, stacks.top(0),
                         CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, &record, &pidfd);
    }
    cloneError = pid == -1 ? errno : 0;
  }
  if (pid == -1) {
    setLastSystemError(static_cast<std::uint32_t>(cloneError));
    return false;
  }

  siginfo_t info;
  if (request.detached) {
    reap(P_PID, static_cast<id_t>(pid), &info);  // the intermediate has exited
    if (record.error != 0) {
      workingDirectoryFailed_ = record.failedInWorkingDirectory != 0;
      setLastSystemError(static_cast<std::uint32_t>(record.error));
      return false;
    }
    processId_ = threadId_ = static_cast<std::uint32_t>(record.programPid);
    ended_ = true;  // not ours to observe
  } else {
    if (record.error != 0) {
      reap(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info);
      ::close(pidfd);
      workingDirectoryFailed_ = record.failedInWorkingDirectory != 0;
      setLastSystemError(static_cast<std::uint32_t>(record.error));
      return false;
    }
    const std::lock_guard<std::mutex> hold(lock_);
    handle_ = pidfd;
    processId_ = threadId_ = static_cast<std::uint32_t>(pid);  // a main thread's id is its pid
    leadsGroup_ = request.newProcessGroup;
  }
  // A refused priority leaves the child at the nice value of this thread.
  priorityClass_ = record.setPriority ? priorityClassOf(record.priority) : request.priorityClass;
  if (record.priorityError != 0) {
    errno = 0;
    const int inherited = getpriority(PRIO_PROCESS, 0);
    priorityClass_ = errno == 0 ? priorityClassOf(inherited) : 0x20;
    if (priorityRefused != nullptr) *priorityRefused = true;
    setLastSystemError(static_cast<std::uint32_t>(record.priorityError));
  }
  return true;
}

ChildProcess::WaitResult ChildProcess::wait(std::uint32_t timeoutMs, std::uint32_t* exitCode) {
  const std::intptr_t handle = handle_;  // changed only by the owner's spawn() and close()
  if (handle < 0) {
    setLastSystemError(EBADF);
    return WaitResult::kFailed;
  }
  const bool forever = timeoutMs == kNoTimeLimit;
  const std::int64_t deadline = forever ? 0 : monotonicMillis() + timeoutMs;
  pollfd p{};
  p.fd = static_cast<int>(handle);
  p.events = POLLIN;
  for (;;) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (ended_) break;
    }
    int ms = -1;
    if (!forever) {
      const std::int64_t left = deadline - monotonicMillis();
      if (left <= 0) {
        ms = 0;
      } else {
        ms = left > INT_MAX ? INT_MAX : static_cast<int>(left);
      }
    }
    const int rc = poll(&p, 1, ms);
    if (rc > 0) break;
    if (rc == 0) {
      if (ms == 0) return WaitResult::kTimedOut;
      continue;  // a slice of a long limit; the remaining time is recomputed
    }
    if (errno != EINTR) return WaitResult::kFailed;
  }
  const std::lock_guard<std::mutex> hold(lock_);
  if (!ended_) {
    siginfo_t info;
    if (!reap(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(handle_), &info)) {
      return WaitResult::kFailed;
    }
    ended_ = true;
    exitCode_ = killed_ ? killCode_ : exitCodeOf(info);
  }
  *exitCode = exitCode_;
  return WaitResult::kExited;
}

bool ChildProcess::collect(std::uint32_t* exitCode) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (handle_ < 0) return false;
  if (!ended_) {
    siginfo_t info{};
    if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(handle_), &info,
               WEXITED | WNOHANG) != 0 ||
        info.si_pid == 0) {
      return false;
    }
    ended_ = true;
    exitCode_ = killed_ ? killCode_ : exitCodeOf(info);
  }
  *exitCode = exitCode_;
  return true;
}

namespace {

// Whether the child behind pidfd has ended (a zombie), without reaping it.
bool hasEnded(std::intptr_t pidfd) {
  siginfo_t info{};
  return waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info,
                WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid != 0;
}

}  // namespace

ChildProcess::KillResult ChildProcess::kill(std::uint32_t exitCode) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (handle_ < 0 || ended_) return KillResult::kAlreadyEnded;
  // Whatever the child's own fate, the group it leads goes with it; the
  // group's id cannot name anything else while the child is unreaped.
  if (leadsGroup_) ::kill(-static_cast<pid_t>(processId_), SIGKILL);
  if (hasEnded(handle_)) return KillResult::kAlreadyEnded;  // it ended on its own
  if (syscall(SYS_pidfd_send_signal, static_cast<int>(handle_), SIGKILL, nullptr, 0) != 0) {
    return errno == ESRCH ? KillResult::kAlreadyEnded : KillResult::kFailed;
  }
  killed_ = true;
  killCode_ = exitCode;
  return KillResult::kKilled;
}

ChildProcess::KillResult ChildProcess::signal(bool forcibly) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (handle_ < 0 || ended_) return KillResult::kAlreadyEnded;
  const int sig = forcibly ? SIGKILL : SIGTERM;
  if (leadsGroup_) ::kill(-static_cast<pid_t>(processId_), sig);
  if (hasEnded(handle_)) return KillResult::kAlreadyEnded;
  if (syscall(SYS_pidfd_send_signal, static_cast<int>(handle_), sig, nullptr, 0) != 0) {
    return errno == ESRCH ? KillResult::kAlreadyEnded : KillResult::kFailed;
  }
  return KillResult::kKilled;
}

void ChildProcess::close() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (handle_ >= 0) {
    if (!ended_) {
      // A killed child is reaped as it dies; one that ended by itself is a
      // zombie to collect; one still running is left to run.
      siginfo_t info{};
      if (killed_) {
        reap(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(handle_), &info);
      } else {
        waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(handle_), &info,
               WEXITED | WNOHANG);
      }
    }
    ::close(static_cast<int>(handle_));
  }
  handle_ = -1;
  processId_ = threadId_ = 0;
  leadsGroup_ = ended_ = killed_ = false;
  exitCode_ = killCode_ = 0;
}

}  // namespace qel::port
