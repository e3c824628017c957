#include "platform/StdStreams.h"

#include <io.h>

#include <cstdio>

#include "platform/SystemError.h"
#include "platform/windows/PrivateFile.h"

namespace qel::port {

namespace {

constexpr int kStdOut = 1;
constexpr int kStdErr = 2;

void flushStdStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace

// The runtime's _dup2 onto descriptors 1 and 2 also points the process's
// standard handles at the file (SetStdHandle), so a child started meanwhile
// writes there too.
bool SavedStdStreams::redirectTo(const char* path) {
  if (isRedirected()) restore();
  const int file = openPrivateFile(path, PrivateFileMode::kAppend);
  if (file < 0) return false;
  const int out = _dup(kStdOut);
  const int err = out < 0 ? -1 : _dup(kStdErr);
  if (out < 0 || err < 0) {
    const PreservedSystemError keep;
    if (out >= 0) _close(out);
    _close(file);
    return false;
  }
  flushStdStreams();
  savedOut_ = out;
  savedErr_ = err;
  _dup2(file, kStdErr);
  _dup2(file, kStdOut);
  _close(file);
  return true;
}

void SavedStdStreams::restore() {
  if (!isRedirected()) return;
  flushStdStreams();
  _dup2(savedErr_, kStdErr);
  _dup2(savedOut_, kStdOut);
  _close(savedErr_);
  _close(savedOut_);
  savedOut_ = savedErr_ = -1;
}

}  // namespace qel::port
