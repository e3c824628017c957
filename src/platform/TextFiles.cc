/*
 * Implements both file classes over the per-platform primitives: InputFile keeps a descriptor and
 * retries reads a signal interrupted, while OutputFile wraps a runtime FILE and latches the first
 * failed write, seek or flush into good_, after which writes, seeks and flushes do nothing.
 */
#include "platform/TextFiles.h"

#include <cstring>

namespace qel::port {

InputFile::~InputFile() {
  if (fd_ >= 0) {
    closeDescriptor(fd_);
  }
}

bool InputFile::open(const char* path) {
  // An already open file is refused rather than reopened, so the descriptor is never lost.
  if (fd_ >= 0 || path == nullptr || *path == '\0') {
    return false;
  }
  fd_ = openRegularFile(path);
  return fd_ >= 0;
}

long InputFile::read(char* buf, std::size_t n) {
  if (fd_ < 0) {
    return -1;
  }
  // Only kReadInterrupted loops; a count, 0 or -1 is returned as is.
  for (;;) {
    const long r = readDescriptor(fd_, buf, n);
    if (r != kReadInterrupted) {
      return r;
    }
  }
}

OutputFile::~OutputFile() { close(); }

OutputFile::Created OutputFile::create(const char* path) {
  // Closing first means a failed create leaves the object closed and not good.
  close();
  std::FILE* f = nullptr;
  const Created created = createPrivateStream(path, f, createError_);
  if (created == Created::kYes) {
    stream_ = f;
    good_ = true;
  }
  return created;
}

void OutputFile::close() {
  if (stream_ != nullptr) {
    std::fclose(static_cast<std::FILE*>(stream_));
    stream_ = nullptr;
  }
  good_ = false;
}

void OutputFile::write(const char* data, std::size_t n) {
  if (!good() || n == 0) {
    return;
  }
  // A short write, such as 3 of 5 bytes, marks the file bad.
  if (std::fwrite(data, 1, n, static_cast<std::FILE*>(stream_)) != n) {
    good_ = false;
  }
}

void OutputFile::write(const char* text) {
  if (text != nullptr) {
    write(text, std::strlen(text));
  }
}

std::int64_t OutputFile::position() {
  if (!good()) {
    return -1;
  }
  const std::int64_t pos = tellStream(static_cast<std::FILE*>(stream_));
  if (pos < 0) {
    good_ = false;
  }
  return pos;
}

void OutputFile::seek(std::int64_t pos) {
  if (good() && !seekStream(static_cast<std::FILE*>(stream_), pos)) {
    good_ = false;
  }
}

void OutputFile::flush() {
  if (good() && std::fflush(static_cast<std::FILE*>(stream_)) != 0) {
    good_ = false;
  }
}

}  // namespace qel::port
