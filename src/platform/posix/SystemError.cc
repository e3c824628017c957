#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace qel::port {

namespace {

// strerror_r comes in two shapes; each overload takes one.
[[maybe_unused]] const char* pickText(int rc, const char* buf) { return rc == 0 ? buf : ""; }
[[maybe_unused]] const char* pickText(const char* text, const char*) {
  return text != nullptr ? text : "";
}

}  // namespace

std::uint32_t lastSystemError() { return static_cast<std::uint32_t>(errno); }

void setLastSystemError(std::uint32_t code) { errno = static_cast<int>(code); }

std::string systemErrorText(std::uint32_t code) {
  if (code == 0 || code > 0x7FFFFFFFu) {
    return std::string();
  }
  char buf[256] = {};
  std::string text = pickText(strerror_r(static_cast<int>(code), buf, sizeof buf), buf);
  // glibc answers "Unknown error N" for codes it does not know: no text.
  if (text.rfind("Unknown error", 0) == 0) {
    return std::string();
  }
  return text;
}

}  // namespace qel::port
