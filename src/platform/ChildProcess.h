// ChildProcess: starting a program as a child process, waiting for it with a
// time limit and ending it.
//
// The program file is executed as named (no shell), or looked up along the
// PATH of the child's environment when asked; the child gets default signal
// dispositions, an empty signal mask, the three standard streams it is
// given (this process's by default) and no other descriptor, and the
// working directory when one is given. Starting never duplicates this
// process's address space (the JVM's heap may be large).
//
// A waited-for child is observed through a handle owned by its ChildProcess
// until close(); a detached child is never this process's to reap, so no
// zombie stays behind. Nothing here installs signal handlers or reaps
// children it did not start.
//
// Starting leaves this process as it was (credentials, signal dispositions
// and mask, working directory, descriptors, dumpable flag), with one POSIX
// exception made on purpose: a SIGCHLD that is ignored (or set to
// SA_NOCLDWAIT) makes the system discard every child's exit status, so a
// waited-for start sets it back to its default first, as the JDK's own
// process launcher does.
//
// Failures set the calling thread's last system error (SystemError.h).
//
// Thread safety: spawn() and close() belong to the owning thread; wait(),
// collect(), kill() and signal() may run from other threads meanwhile (one
// waiter at a time).
#ifndef QEL_PLATFORM_CHILDPROCESS_H_
#define QEL_PLATFORM_CHILDPROCESS_H_

#include <cstdint>
#include <mutex>

#include "platform/ChildStreams.h"
#include "platform/Logon.h"

namespace qel::port {

struct SpawnRequest {
  const char* program = nullptr;           // the file to execute
  const char* const* argv = nullptr;       // null-terminated; argv[0] is the program name
  const char* const* envp = nullptr;       // null: this process's environment
  const char* workingDirectory = nullptr;  // null: this process's
  bool newProcessGroup = false;            // the child leads a process group of its own
  bool detached = false;                   // own session; not observed after the start
  // Windows priority class bits (0x20 normal: the inherited priority). POSIX
  // sets the nice value absolutely: idle 19, below normal 10, above normal
  // -7, high -14, realtime -20.
  std::uint32_t priorityClass = 0x20;
  // Run as this account (groups, group and user set in that order, each
  // checked), starting in its home directory unless workingDirectory is
  // given (in "/" when the home directory cannot be entered). Null: as this
  // process's user.
  const AccountIdentity* account = nullptr;
  // What becomes the child's standard input, output and error (ChildStreams.h;
  // the caller keeps and closes its own); kNoStream: this process's own.
  std::intptr_t stdStreams[3] = {kNoStream, kNoStream, kNoStream};
  bool errorToOutput = false;  // standard error goes wherever standard output goes
  // A program name without a slash is looked up along the PATH of the
  // child's environment ("/bin:/usr/bin" without one), as execvp does.
  bool searchPath = false;
  // Windows window options (no effect on POSIX): the child's window starts
  // minimised; it gets no console window; it gets a console of its own.
  bool minimized = false;
  bool noWindow = false;
  bool newConsole = false;
};

class ChildProcess {
 public:
  enum class WaitResult { kExited, kTimedOut, kFailed };
  enum class KillResult { kKilled, kAlreadyEnded, kFailed };

  static constexpr std::uint32_t kNoTimeLimit = 0xFFFFFFFF;

  ChildProcess() = default;
  ~ChildProcess() { close(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program. False when it could not be started (the last system
  // error says why; nothing is left behind). priorityRefused tells whether
  // the child was started without the priority it asked for (its error is
  // then the last system error after a successful start).
  bool spawn(const SpawnRequest& request, bool* priorityRefused);

  // Waits until the child ends or timeoutMs milliseconds pass (kNoTimeLimit:
  // forever). kExited gives the exit code: the program's status, or 128 plus
  // the signal that ended it.
  WaitResult wait(std::uint32_t timeoutMs, std::uint32_t* exitCode);

  // Non-blocking: true with the exit code once the child has ended (it is
  // reaped then); false while it runs or when it cannot be observed.
  bool collect(std::uint32_t* exitCode);

  // Ends the child at once, and with it its process group when it leads
  // one; wait() and collect() then report exitCode, as Windows records it.
  // A child already ended is kAlreadyEnded. The child is not reaped: wait(),
  // collect() or close() does that.
  KillResult kill(std::uint32_t exitCode);

  // Asks the child (its group when it leads one) to end: forcibly, as
  // kill() does but with the system's own exit status; otherwise politely
  // (SIGTERM; Windows has no such request and ends it forcibly).
  KillResult signal(bool forcibly);

  // What another thread may wait on for the child's end (a pidfd, a process
  // handle); -1 when there is no child to observe.
  std::intptr_t waitHandle() const { return handle_; }

  // Releases the child: one that was killed or has ended is reaped; one
  // that still runs runs on.
  void close();

  std::uint32_t processId() const { return processId_; }
  std::uint32_t threadId() const { return threadId_; }
  bool isOpen() const { return handle_ >= 0; }
  // The priority class the child of the last start was given: the one asked
  // for, or the one it inherited when that was refused. 0 before a start.
  std::uint32_t priorityClass() const { return priorityClass_; }
  // True when the last start failed because the working directory could not
  // be entered (the last system error says why).
  bool workingDirectoryFailed() const { return workingDirectoryFailed_; }

 private:
  std::mutex lock_;            // guards what kill(), signal(), collect() and wait() change
  std::intptr_t handle_ = -1;  // process handle; -1 when none
  // Windows: the job object holding the group it leads; -1 when none.
  [[maybe_unused]] std::intptr_t group_ = -1;
  std::uint32_t processId_ = 0;
  std::uint32_t threadId_ = 0;
  bool leadsGroup_ = false;
  bool ended_ = false;   // reaped: its exit status has been read
  bool killed_ = false;  // kill() succeeded and it is not yet reaped
  bool workingDirectoryFailed_ = false;
  std::uint32_t exitCode_ = 0;
  std::uint32_t killCode_ = 0;  // what a kill() asked the exit code to be
  std::uint32_t priorityClass_ = 0;
};

}  // namespace qel::port

#endif  // QEL_PLATFORM_CHILDPROCESS_H_
