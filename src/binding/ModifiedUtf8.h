// Conversion of arbitrary bytes to the JVM's modified UTF-8.
//
// NewStringUTF accepts only modified UTF-8: no zero bytes (NUL is C0 80),
// characters above U+FFFF as two 3-byte surrogates, no 4-byte forms. Texts
// that reach Java from the library (decrypted garbage, environment values in
// another encoding) need not be valid, so every string result passes through
// here first.
#ifndef QEL_BINDING_MODIFIEDUTF8_H_
#define QEL_BINDING_MODIFIEDUTF8_H_

#include <cstddef>
#include <string>

namespace qel {

// True when s[0, n) is valid modified UTF-8 and holds no zero byte.
bool isModifiedUtf8(const char* s, std::size_t n);

// s[0, n) as modified UTF-8: valid sequences are kept byte for byte, a
// standard 4-byte UTF-8 sequence becomes its surrogate pair, and every other
// byte (stray continuation, bad lead, overlong form, truncated sequence, zero)
// becomes U+FFFD.
std::string toModifiedUtf8(const char* s, std::size_t n);

}  // namespace qel

#endif  // QEL_BINDING_MODIFIEDUTF8_H_
