// Short texts passed from Java packed into long arguments.
//
// The Java side packs up to kPackedTextBytes bytes of a text into four
// 64-bit words, eight bytes per word from the lowest byte up, so that a
// short text reaches the library without a JVM call to copy it out of its
// String. The byte order is defined by the shifts, not by the machine.
#ifndef QEL_BINDING_PACKEDTEXT_H_
#define QEL_BINDING_PACKEDTEXT_H_

#include <cstddef>
#include <cstdint>

namespace qel {

constexpr std::size_t kPackedTextWords = 4;
constexpr std::size_t kPackedTextBytes = 8 * kPackedTextWords;

// Writes bytes [0, n) of the packed words to out; n <= kPackedTextBytes.
inline void unpackText(const std::uint64_t (&words)[kPackedTextWords], std::size_t n, char* out) {
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<char>(static_cast<unsigned char>(words[i / 8] >> (8 * (i % 8))));
  }
}

}  // namespace qel

#endif  // QEL_BINDING_PACKEDTEXT_H_
