// poll() over the children's pidfds and the read end of a wake-up pipe.
#include "platform/ChildWaitSet.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qel::port {

ChildWaitSet::ChildWaitSet() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_[0] = fds[0];
    wake_[1] = fds[1];
  }
}

ChildWaitSet::~ChildWaitSet() {
  for (const std::intptr_t fd : wake_) {
    if (fd >= 0) close(static_cast<int>(fd));
  }
}

void ChildWaitSet::wake() {
  const char one = 1;
  // A full pipe already holds a wake-up: nothing is lost when this fails.
  while (write(static_cast<int>(wake_[1]), &one, 1) == -1 && errno == EINTR) {
  }
}

int ChildWaitSet::wait(const std::intptr_t* handles, std::size_t count, int timeoutMs,
                       unsigned char* ready) {
  std::vector<pollfd> fds(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    fds[i].fd = static_cast<int>(handles[i]);
    fds[i].events = POLLIN;
    ready[i] = 0;
  }
  fds[count].fd = static_cast<int>(wake_[0]);
  fds[count].events = POLLIN;
  int rc = 0;
  do {
    rc = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeoutMs < 0 ? -1 : timeoutMs);
  } while (rc == -1 && errno == EINTR);
  if (rc < 0) return -1;
  if (fds[count].revents != 0) {
    char drain[64];
    while (read(static_cast<int>(wake_[0]), drain, sizeof drain) > 0) {
    }
  }
  int n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (fds[i].revents != 0) {
      ready[i] = 1;
      ++n;
    }
  }
  return n;
}

}  // namespace qel::port
