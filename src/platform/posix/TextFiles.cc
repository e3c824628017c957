#include "platform/TextFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qel::port {

const char* textLineEnd() { return "\n"; }

InputFile::~InputFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool InputFile::open(const char* path) {
  if (fd_ >= 0 || path == nullptr || *path == '\0') {
    return false;
  }
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return false;
  }
  fd_ = fd;
  return true;
}

long InputFile::read(char* buf, std::size_t n) {
  if (fd_ < 0) {
    return -1;
  }
  for (;;) {
    const ssize_t r = ::read(fd_, buf, n);
    if (r >= 0) {
      return static_cast<long>(r);
    }
    if (errno != EINTR) {
      return -1;
    }
  }
}

OutputFile::~OutputFile() { close(); }

OutputFile::Created OutputFile::create(const char* path) {
  close();
  if (path == nullptr || *path == '\0') {
    createError_ = ENOENT;
    return Created::kFailed;
  }
  // O_EXCL: an existing name is never opened, so a FIFO cannot block us, a
  // link cannot redirect us and another account's file is never written.
  const int fd = ::open(
      path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    createError_ = static_cast<std::uint32_t>(errno);
    return errno == EEXIST ? Created::kNameTaken : Created::kFailed;
  }
  FILE* f = fdopen(fd, "w");
  if (f == nullptr) {
    createError_ = static_cast<std::uint32_t>(errno);
    ::close(fd);
    ::unlink(path);
    return Created::kFailed;
  }
  stream_ = f;
  good_ = true;
  return Created::kYes;
}

void OutputFile::close() {
  if (stream_ != nullptr) {
    std::fclose(static_cast<FILE*>(stream_));
    stream_ = nullptr;
  }
  good_ = false;
}

void OutputFile::write(const char* data, std::size_t n) {
  if (!good() || n == 0) {
    return;
  }
  if (std::fwrite(data, 1, n, static_cast<FILE*>(stream_)) != n) {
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
  const off_t pos = ftello(static_cast<FILE*>(stream_));
  if (pos < 0) {
    good_ = false;
  }
  return static_cast<std::int64_t>(pos);
}

void OutputFile::seek(std::int64_t pos) {
  if (good() && fseeko(static_cast<FILE*>(stream_), static_cast<off_t>(pos), SEEK_SET) != 0) {
    good_ = false;
  }
}

void OutputFile::flush() {
  if (good() && std::fflush(static_cast<FILE*>(stream_)) != 0) {
    good_ = false;
  }
}

}  // namespace qel::port
