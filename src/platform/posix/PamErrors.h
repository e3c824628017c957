// System error codes for PAM's results, so that a logon failure travels as
// the thread's last system error like any other and its text is PAM's.
#ifndef QEL_PLATFORM_POSIX_PAMERRORS_H_
#define QEL_PLATFORM_POSIX_PAMERRORS_H_

#include <cstdint>

namespace qel::port {

// PAM result r is kPamErrorBase + r; errno values stay far below.
constexpr std::uint32_t kPamErrorBase = 0x50414D00;  // "PAM\0"
// Our own: the logon service has no PAM configuration.
constexpr std::uint32_t kPamServiceMissing = kPamErrorBase + 0xFF;
// Our own: libpam.so.0 cannot be loaded (the loader's reason in the text).
constexpr std::uint32_t kPamLibraryMissing = kPamErrorBase + 0xFE;

constexpr std::uint32_t pamErrorCode(int result) {
  return kPamErrorBase + (static_cast<std::uint32_t>(result) & 0x7F);
}

constexpr bool isPamErrorCode(std::uint32_t code) { return (code & 0xFFFFFF00u) == kPamErrorBase; }

}  // namespace qel::port

#endif  // QEL_PLATFORM_POSIX_PAMERRORS_H_
