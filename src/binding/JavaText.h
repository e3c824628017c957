// Text from Java for the operating system.
//
// JNI hands strings over as modified UTF-8 (U+0000 as C0 80, characters
// above U+FFFF as two encoded surrogates). Names the system will use (a
// program file, a directory) must be standard UTF-8 converted into the
// process's multibyte code set.
#ifndef QEL_BINDING_JAVATEXT_H_
#define QEL_BINDING_JAVATEXT_H_

#include <cstddef>
#include <string>

namespace qel {

// s[0, n) (modified UTF-8) as standard UTF-8: C0 80 becomes a zero byte, an
// encoded surrogate pair becomes its 4-byte form; a lone surrogate or any
// byte that does not decode becomes U+FFFD.
std::string modifiedUtf8ToUtf8(const char* s, std::size_t n);

// s[0, n) (modified UTF-8) in the process's multibyte code set: unchanged in
// a UTF-8 locale apart from the step above; elsewhere each character the
// code set cannot hold becomes "?". The result is cut at the first zero
// byte, as a C string would be.
std::string javaTextToNative(const char* s, std::size_t n);

// n UTF-16 units (a Java char[], such as a password) in the process's
// multibyte code set, as javaTextToNative gives them for the same String.
// The intermediate copy is wiped before it is released.
std::string javaCharsToNative(const char16_t* units, std::size_t n);

}  // namespace qel

#endif  // QEL_BINDING_JAVATEXT_H_
