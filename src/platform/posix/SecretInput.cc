#include "platform/SecretInput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/SecureWipe.h"
#include "platform/SystemError.h"

namespace qel::port {

namespace {

// One byte; 0 at the end of the input, -1 on failure. A descriptor in
// non-blocking mode is waited for rather than treated as failed.
int readByte(int fd, char* c) {
  for (;;) {
    const ssize_t n = ::read(fd, c, 1);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd p{};
    p.fd = fd;
    p.events = POLLIN;
    if (poll(&p, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

}  // namespace

SecretLineResult readSecretLine(int fd, char* buffer, std::size_t capacity, std::size_t* length) {
  *length = 0;
  if (fd < 0 || fcntl(fd, F_GETFD) == -1) return SecretLineResult::kNotOpen;
  std::size_t n = 0;
  SecretLineResult result = SecretLineResult::kRead;
  for (;;) {
    char c = 0;
    const int got = readByte(fd, &c);
    if (got < 0) {
      result = SecretLineResult::kFailed;
      break;
    }
    if (got == 0 || c == '\n') break;
    if (n == capacity) {
      result = SecretLineResult::kTooLong;
      break;
    }
    buffer[n++] = c;
  }
  if (result != SecretLineResult::kRead) {
    const PreservedSystemError error;
    secureWipe(buffer, n);
    return result;
  }
  if (n > 0 && buffer[n - 1] == '\r') buffer[--n] = '\0';
  *length = n;
  return result;
}

}  // namespace qel::port
