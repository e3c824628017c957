/*
 * Points stdout and stderr at a file and back: redirectTo keeps close-on-exec duplicates of both
 * before aiming them at the file, and restore aims them back and closes the duplicates; each
 * flushes the C streams first so buffered text lands where it was written.
 */
#include "platform/StdStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/SystemError.h"

namespace qel::port {

namespace {

void flushStdStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
}

// Points fd at target, retrying on interruption.
void redirectDescriptor(int target, int fd) {
  while (dup2(target, fd) == -1 && errno == EINTR) {
  }
}

}  // namespace

bool SavedStdStreams::redirectTo(const char* path) {
  if (isRedirected()) restore();
  const int file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) return false;
  // The duplicates start at descriptor 3, so they never take one of the standard slots.
  const int out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  const int err = out < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (out < 0 || err < 0) {
    const PreservedSystemError keep;
    if (out >= 0) close(out);
    close(file);
    return false;
  }
  flushStdStreams();
  savedOut_ = out;
  savedErr_ = err;
  redirectDescriptor(file, STDERR_FILENO);
  redirectDescriptor(file, STDOUT_FILENO);
  close(file);
  return true;
}

void SavedStdStreams::restore() {
  if (!isRedirected()) return;
  flushStdStreams();
  redirectDescriptor(savedErr_, STDERR_FILENO);
  redirectDescriptor(savedOut_, STDOUT_FILENO);
  close(savedErr_);
  close(savedOut_);
  savedOut_ = savedErr_ = -1;
}

}  // namespace qel::port
