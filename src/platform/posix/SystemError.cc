#include "platform/SystemError.h"

#include <security/pam_appl.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/PamErrors.h"
#include "platform/posix/PamLibrary.h"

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
  if (code == kPamServiceMissing) {
    return "the PAM service qelnative is not configured (/etc/pam.d/qelnative)";
  }
  if (code == kPamLibraryMissing) {
    return "PAM cannot be loaded: " + pamLoadFailure();
  }
  if (isPamErrorCode(code)) {
    // Linux-PAM's texts do not depend on the handle. These codes are set
    // only once a logon has loaded PAM.
    const PamFunctions* pam = pamLibrary();
    const char* text =
        pam != nullptr ? pam->strerror(nullptr, static_cast<int>(code - kPamErrorBase)) : nullptr;
    return text != nullptr ? text : std::string();
  }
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
