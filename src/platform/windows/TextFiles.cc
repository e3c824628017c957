#include "platform/TextFiles.h"

#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/windows/PrivateFile.h"

namespace qel::port {

const char* textLineEnd() { return "\r\n"; }

InputFile::~InputFile() {
  if (fd_ >= 0) {
    _close(fd_);
  }
}

bool InputFile::open(const char* path) {
  if (fd_ >= 0 || path == nullptr || *path == '\0') {
    return false;
  }
  // Binary: line ends are the reader's business, as on POSIX.
  const int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    return false;
  }
  struct _stat64 st {};
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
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
  const unsigned count = n > INT_MAX ? static_cast<unsigned>(INT_MAX) : static_cast<unsigned>(n);
  return static_cast<long>(_read(fd_, buf, count));
}

OutputFile::~OutputFile() { close(); }

OutputFile::Created OutputFile::create(const char* path) {
  close();
  if (path == nullptr || *path == '\0') {
    createError_ = ERROR_INVALID_NAME;
    return Created::kFailed;
  }
  const int fd = openPrivateFile(path, PrivateFileMode::kCreateNew);
  if (fd < 0) {
    createError_ = GetLastError();
    return createError_ == ERROR_FILE_EXISTS || createError_ == ERROR_ALREADY_EXISTS
               ? Created::kNameTaken
               : Created::kFailed;
  }
  // Binary: the writers put textLineEnd() in themselves.
  FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) {
    createError_ = ERROR_NOT_ENOUGH_MEMORY;
    _close(fd);
    DeleteFileA(path);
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
  const __int64 pos = _ftelli64(static_cast<FILE*>(stream_));
  if (pos < 0) {
    good_ = false;
  }
  return static_cast<std::int64_t>(pos);
}

void OutputFile::seek(std::int64_t pos) {
  if (good() && _fseeki64(static_cast<FILE*>(stream_), static_cast<__int64>(pos), SEEK_SET) != 0) {
    good_ = false;
  }
}

void OutputFile::flush() {
  if (good() && std::fflush(static_cast<FILE*>(stream_)) != 0) {
    good_ = false;
  }
}

}  // namespace qel::port
