/*
 * Thin POSIX layer for text files: inputs open only as regular files and tell interruption apart
 * from failure, while outputs are always created new with owner-only permissions and handed over
 * as stdio streams with 64-bit positions.
 */
#include "platform/TextFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qel::port {

const char* textLineEnd() { return "\n"; }

int openRegularFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return -1;
  }
  struct stat st {};
  // A directory, FIFO or device is closed again and reported as EISDIR whatever it was; O_NONBLOCK
  // on the open keeps a FIFO from blocking before this check.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

void closeDescriptor(int fd) { ::close(fd); }

long readDescriptor(int fd, char* buf, std::size_t n) {
  const ssize_t r = ::read(fd, buf, n);
  if (r >= 0) {
    return static_cast<long>(r);
  }
  // EINTR gets its own result so the caller can retry instead of failing.
  return errno == EINTR ? kReadInterrupted : -1;
}

OutputFile::Created createPrivateStream(const char* path, std::FILE*& stream,
                                        std::uint32_t& error) {
  if (path == nullptr || *path == '\0') {
    error = ENOENT;
    return OutputFile::Created::kFailed;
  }
  // O_EXCL: an existing name is never opened, so a FIFO cannot block us, a
  // link cannot redirect us and another account's file is never written.
  const int fd = ::open(
      path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    error = static_cast<std::uint32_t>(errno);
    // EEXIST is told apart so a caller can try another name.
    return errno == EEXIST ? OutputFile::Created::kNameTaken : OutputFile::Created::kFailed;
  }
  std::FILE* f = fdopen(fd, "w");
  if (f == nullptr) {
    error = static_cast<std::uint32_t>(errno);
    ::close(fd);
    ::unlink(path);
    return OutputFile::Created::kFailed;
  }
  stream = f;
  return OutputFile::Created::kYes;
}

std::int64_t tellStream(std::FILE* stream) { return static_cast<std::int64_t>(ftello(stream)); }

bool seekStream(std::FILE* stream, std::int64_t pos) {
  return fseeko(stream, static_cast<off_t>(pos), SEEK_SET) == 0;
}

}  // namespace qel::port
