/*
 * Windows versions of the text-file helpers. Input files open read-only, in binary mode and not
 * inherited by children, and only regular files are accepted. Output streams are created new and
 * private through openPrivateFile. When the chosen name already exists, createPrivateStream
 * reports kNameTaken so the caller can try another name. Because the streams are binary, writers
 * add textLineEnd() themselves.
 */
#include "platform/TextFiles.h"

#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "platform/windows/PrivateFile.h"

namespace qel::port {

const char* textLineEnd() { return "\r\n"; }

int openRegularFile(const char* path) {
  // Binary: line ends are the reader's business, as on POSIX.
  const int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    return -1;
  }
  struct _stat64 st {};
  // Directories, devices and pipes are all refused. The descriptor is closed before errno is set
  // to EISDIR, so an error from _close cannot overwrite it.
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

void closeDescriptor(int fd) { _close(fd); }

// The runtime's _read is never interrupted, so kReadInterrupted never comes.
long readDescriptor(int fd, char* buf, std::size_t n) {
  // _read takes an unsigned count and returns an int, so the count is capped at INT_MAX. A larger
  // request gets a short read, and the caller reads again for the rest.
  const unsigned count = n > INT_MAX ? static_cast<unsigned>(INT_MAX) : static_cast<unsigned>(n);
  return static_cast<long>(_read(fd, buf, count));
}

OutputFile::Created createPrivateStream(const char* path, std::FILE*& stream,
                                        std::uint32_t& error) {
  if (path == nullptr || *path == '\0') {
    error = ERROR_INVALID_NAME;
    return OutputFile::Created::kFailed;
  }
  const int fd = openPrivateFile(path, PrivateFileMode::kCreateNew);
  if (fd < 0) {
    error = GetLastError();
    // openPrivateFile with kCreateNew reports an existing name as ERROR_FILE_EXISTS.
    // ERROR_ALREADY_EXISTS is accepted here for the same case.
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
               ? OutputFile::Created::kNameTaken
               : OutputFile::Created::kFailed;
  }
  // Binary: the writers put textLineEnd() in themselves.
  std::FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) {
    error = ERROR_NOT_ENOUGH_MEMORY;
    _close(fd);
    // This call has just created the file, so deleting it leaves no empty file behind when no
    // stream can be made.
    DeleteFileA(path);
    return OutputFile::Created::kFailed;
  }
  stream = f;
  return OutputFile::Created::kYes;
}

// _ftelli64 returns -1 on failure, and that value is passed on unchanged.
std::int64_t tellStream(std::FILE* stream) { return static_cast<std::int64_t>(_ftelli64(stream)); }

bool seekStream(std::FILE* stream, std::int64_t pos) {
  return _fseeki64(stream, static_cast<__int64>(pos), SEEK_SET) == 0;
}

}  // namespace qel::port
