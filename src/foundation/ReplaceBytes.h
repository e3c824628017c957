// Copies of a text with every copy of one byte replaced by a short text, and
// counts of a byte, sixteen bytes at a time where SSE2 is there: the
// byte-level half of replacing a character that is always a whole character.
#ifndef QEL_FOUNDATION_REPLACEBYTES_H_
#define QEL_FOUNDATION_REPLACEBYTES_H_

#include <cstddef>

namespace qel {

// How many of the len bytes at s equal c.
std::size_t countByte(const char* s, std::size_t len, char c);

// Writes the len bytes at src to out with every byte equal to from replaced
// by the toBytes bytes at to, and returns the end of what it wrote. out must
// have room for the whole result and a byte more, must not overlap src, and
// receives nothing past the result's end and that byte.
char* replaceByte(char* out, const char* src, std::size_t len, char from, const char* to,
                  std::size_t toBytes);

}  // namespace qel

#endif  // QEL_FOUNDATION_REPLACEBYTES_H_
