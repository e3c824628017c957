// Descriptors opened here carry close-on-exec, so no program started by
// anyone in this process (the JDK's own launcher included) inherits them;
// a start hands one over only by duplicating it onto 0, 1 or 2.
#include "platform/ChildStreams.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/SystemError.h"

namespace qel::port {

namespace {

int fdOf(std::intptr_t stream) {
  return stream >= 0 && stream <= INT_MAX ? static_cast<int>(stream) : -1;
}

// Keeps a write to a pipe without a reader from raising SIGPIPE in this
// process: the signal is blocked in the calling thread for the write and a
// SIGPIPE it caused is taken off the thread's pending set, so neither the
// disposition nor the mask ends up changed.
class NoSigpipe {
 public:
  NoSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &saved_);
  }
  ~NoSigpipe() {
    if (raised_ && !alreadyPending_) {
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      const timespec zero{};
      while (sigtimedwait(&pipe, nullptr, &zero) == -1 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  NoSigpipe(const NoSigpipe&) = delete;
  NoSigpipe& operator=(const NoSigpipe&) = delete;

  void raised() { raised_ = true; }

 private:
  sigset_t saved_{};
  bool alreadyPending_ = false;
  bool raised_ = false;
};

}  // namespace

std::intptr_t openStreamFile(const char* path, StreamFileMode mode) {
  if (path == nullptr) {
    setLastSystemError(EINVAL);
    return kNoStream;
  }
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (mode) {
    case StreamFileMode::kRead:
      flags |= O_RDONLY;
      break;
    case StreamFileMode::kWrite:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case StreamFileMode::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
  }
  int fd = -1;
  do {
    fd = open(path, flags, 0666);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

bool openStreamPipe(std::intptr_t* readEnd, std::intptr_t* writeEnd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  *readEnd = fds[0];
  *writeEnd = fds[1];
  return true;
}

void closeStream(std::intptr_t stream) {
  const int fd = fdOf(stream);
  if (fd >= 0) close(fd);  // not retried on EINTR: the descriptor is gone either way
}

long long readStream(std::intptr_t stream, void* buffer, std::size_t n) {
  const int fd = fdOf(stream);
  for (;;) {
    const ssize_t got = read(fd, buffer, n);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool writeStream(std::intptr_t stream, const void* buffer, std::size_t n) {
  const int fd = fdOf(stream);
  const auto* bytes = static_cast<const char*>(buffer);
  NoSigpipe guard;
  while (n > 0) {
    const ssize_t put = write(fd, bytes, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) guard.raised();
      return false;
    }
    bytes += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

long long availableInStream(std::intptr_t stream) {
  int count = 0;
  if (ioctl(fdOf(stream), FIONREAD, &count) != 0 || count < 0) return 0;
  return count;
}

}  // namespace qel::port
