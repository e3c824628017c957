// Text from the operating system for Java.
//
// Environment values, system messages, user and file names and the reports
// built from them are bytes in the locale's code set, not Java's modified
// UTF-8. The JDK reads such bytes with the locale's charset and replaces
// what does not decode with U+FFFD; these functions give the same UTF-16
// text, so that bytes which happen to look like modified UTF-8 (C0 80 for
// U+0000, an encoded surrogate) never become characters no decoder of the
// system's text would produce.
#ifndef QEL_BINDING_SYSTEMTEXT_H_
#define QEL_BINDING_SYSTEMTEXT_H_

#include <cstddef>
#include <string>

namespace qel {

// s[0, n) decoded as strict UTF-8, whatever the locale. Overlong forms,
// encoded surrogates, code points above U+10FFFF, stray continuation bytes
// and sequences cut short become U+FFFD, one for each maximal prefix of a
// valid sequence (and one for a complete but encoded surrogate), as the
// JDK's UTF-8 decoder replaces them. A zero byte is U+0000; characters above
// U+FFFF become surrogate pairs.
std::u16string utf8ToUtf16(const char* s, std::size_t n);

// s[0, n) as Java reads the system's text: utf8ToUtf16 in a UTF-8 locale,
// otherwise converted from the locale's code set (each byte that starts no
// character becomes U+FFFD).
std::u16string systemTextToUtf16(const char* s, std::size_t n);

}  // namespace qel

#endif  // QEL_BINDING_SYSTEMTEXT_H_
