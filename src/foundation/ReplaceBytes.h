// Copies of a text with every copy of one byte, or of a short pattern,
// replaced by a short text, removals and counts of a byte, sixteen bytes at a time where SSE2 (and
// for removals SSSE3) is there: the byte-level half of replacing a character that is always a whole
// character.
#ifndef QEL_FOUNDATION_REPLACEBYTES_H_
#define QEL_FOUNDATION_REPLACEBYTES_H_

#include <cstddef>

namespace qel {

// Removes every byte equal to c from the len bytes at t, in place, and
// returns how many are left (at the front of t; nothing is terminated).
std::size_t removeByte(char* t, std::size_t len, char c);

// How many of the len bytes at s equal c.
std::size_t countByte(const char* s, std::size_t len, char c);

// Writes the len bytes at src to out with every byte equal to from replaced
// by the toBytes bytes at to, and returns the end of what it wrote. out must
// have room for the whole result and a byte more, must not overlap src, and
// receives nothing past the result's end and that byte.
char* replaceByte(char* out, const char* src, std::size_t len, char from, const char* to,
                  std::size_t toBytes);

// Writes the len bytes at src to out with each occurrence of the m-byte
// pattern (1 <= m <= 16), leftmost first and without overlap, replaced by
// the toBytes <= m bytes at to; returns the end of what it wrote and adds
// the occurrences to *count. out must have room for len bytes, zero-filled,
// and must not overlap src; past the returned end they are zero again.
char* replaceShort(char* out, const char* src, std::size_t len, const char* pat, std::size_t m,
                   const char* to, std::size_t toBytes, std::size_t* count);

}  // namespace qel

#endif  // QEL_FOUNDATION_REPLACEBYTES_H_
