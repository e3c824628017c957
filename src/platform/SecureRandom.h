// Random bytes from the operating system's cryptographic source.
#ifndef QEL_PLATFORM_SECURERANDOM_H_
#define QEL_PLATFORM_SECURERANDOM_H_

#include <cstddef>

namespace qel::port {

// Fills out[0, n) and returns true, or returns false when the source cannot
// deliver (the contents of out are then unspecified). Blocks only while the
// system's source is not yet initialised after boot.
bool secureRandomBytes(void* out, std::size_t n);

}  // namespace qel::port

#endif  // QEL_PLATFORM_SECURERANDOM_H_
