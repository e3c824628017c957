// The JVM's modified UTF-8: what JNI hands over for a String and what
// NewStringUTF accepts. No zero bytes (NUL is C0 80), characters above
// U+FFFF as two 3-byte surrogates, no 4-byte forms.
#ifndef QEL_BINDING_MODIFIEDUTF8_H_
#define QEL_BINDING_MODIFIEDUTF8_H_

#include <cstddef>

namespace qel {

// True when s[0, n) is valid modified UTF-8 and holds no zero byte.
bool isModifiedUtf8(const char* s, std::size_t n);

// Encodes n UTF-16 code units as modified UTF-8 into out, which must hold
// 3 * n bytes, and returns the bytes written: U+0000 as C0 80, every other
// unit (surrogates included, one by one) in its 1-, 2- or 3-byte form. This
// is exactly what JNI's GetStringUTFChars yields for the same string. Runs of
// ASCII are copied 16 units per step.
std::size_t utf16ToModifiedUtf8(const char16_t* in, std::size_t n, char* out);

// 3 * n + 1: room for the modified UTF-8 of n units and a terminator.
// Throws std::bad_alloc when that does not fit a size_t, so no caller sizes
// a buffer from a wrapped product.
std::size_t modifiedUtf8Capacity(std::size_t n);

}  // namespace qel

#endif  // QEL_BINDING_MODIFIEDUTF8_H_
