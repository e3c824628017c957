#include "platform/SecureRandom.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <climits>

namespace qel::port {

bool secureRandomBytes(void* out, std::size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  // The system's preferred generator, no algorithm handle to open or keep.
  while (n > 0) {
    const ULONG chunk = n > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(n);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    p += chunk;
    n -= chunk;
  }
  return true;
}

}  // namespace qel::port
