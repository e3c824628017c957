/*
 * Fills a buffer with kernel randomness, calling getrandom until no byte is missing and falling
 * back to /dev/urandom only when the kernel lacks that call.
 */
#include "platform/SecureRandom.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace qel::port {

namespace {

// For kernels without getrandom (before 3.17).
bool readUrandom(unsigned char* p, std::size_t n) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      close(fd);
      return false;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  close(fd);
  return true;
}

}  // namespace

bool secureRandomBytes(void* out, std::size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  while (n > 0) {
    const ssize_t got = getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Only ENOSYS falls back, and only for the n bytes still missing at p; any other error fails
      // at once.
      return errno == ENOSYS && readUrandom(p, n);
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace qel::port
