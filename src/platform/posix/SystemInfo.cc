/*
 * Reads facts about the running process and host from the C library, the kernel and /proc. Each
 * function with an output parameter clears or zeroes it first, so a false return leaves it empty
 * or zero.
 */
#include "platform/SystemInfo.h"

#include <pwd.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qel::port {

namespace {

// Leading decimal digits of p as an int (0 when none); p moves past them.
int readNumber(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    // Digits past the cap are consumed but ignored, so a long run cannot overflow int; "4000000"
    // reads as 400000.
    if (value < 100000) {
      value = value * 10 + (*p - '0');
    }
    ++p;
  }
  return value;
}

}  // namespace

std::uint32_t currentThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

bool hostName(std::string& out) {
  out.clear();
  // HOST_NAME_MAX is 64 on Linux; the larger buffer also fits other systems.
  char buf[256];
  if (gethostname(buf, sizeof buf) != 0) {
    return false;
  }
  // gethostname need not terminate a name that fills the buffer, so the last byte is forced to
  // zero.
  buf[sizeof buf - 1] = '\0';
  out = buf;
  return true;
}

bool effectiveUserName(std::string& out) {
  out.clear();
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 1024u);
  passwd entry{};
  passwd* found = nullptr;
  for (;;) {
    const int rc = getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found);
    // ERANGE means the entry did not fit: the buffer doubles up to 1 MiB, after which ERANGE fails
    // like any other error.
    if (rc == ERANGE && buf.size() < (1u << 20)) {
      buf.resize(buf.size() * 2);
      continue;
    }
    if (rc != 0 || found == nullptr || found->pw_name == nullptr) {
      return false;
    }
    out = found->pw_name;
    return true;
  }
}

bool executablePath(std::string& out) {
  out.clear();
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) {
      return false;
    }
    // A result that fills the buffer may have been cut short.
    if (static_cast<std::size_t>(n) < buf.size()) {
      out.assign(buf.data(), static_cast<std::size_t>(n));
      return true;
    }
    if (buf.size() >= (1u << 16)) {
      return false;
    }
    buf.resize(buf.size() * 2);
  }
}

bool queryOsVersion(OsVersionNumbers& out) {
  out = OsVersionNumbers{0, 0};
  utsname names{};
  if (uname(&names) != 0) {
    return false;
  }
  const char* p = names.release;
  // A release not starting with a digit fails with both numbers 0; "5.15.0-generic" gives major 5
  // and minor 15.
  if (*p < '0' || *p > '9') {
    return false;
  }
  out.major = readNumber(p);
  if (*p == '.') {
    ++p;
    out.minor = readNumber(p);
  }
  return true;
}

}  // namespace qel::port
