// Overwriting secrets (passwords) before their memory is released.
#ifndef QEL_FOUNDATION_SECUREWIPE_H_
#define QEL_FOUNDATION_SECUREWIPE_H_

#include <cstddef>
#include <string>

namespace qel {

// Zeroes n bytes at p through a volatile pointer, so the stores are not
// dropped as dead ones before a free.
inline void secureWipe(void* p, std::size_t n) {
  volatile unsigned char* bytes = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = 0;
}

// Zeroes the whole buffer of s (its capacity, not only its text) and empties it.
inline void secureWipe(std::string& s) {
  secureWipe(&s[0], s.capacity());
  s.clear();
}

}  // namespace qel

#endif  // QEL_FOUNDATION_SECUREWIPE_H_
