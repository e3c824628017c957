#include "platform/SecretInput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace qel::port {

bool descriptorIsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A descriptor in non-blocking mode is waited for rather than treated as
// failed.
int readSecretByte(int fd, char* c) {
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

}  // namespace qel::port
