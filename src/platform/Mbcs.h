// Multibyte character services of the process's current narrow locale.
//
// These are the only places where the foundation looks at the encoding of
// its text. The walking functions (singleByteLocale, charWidth, nextChar,
// prevChar, bytesInChars, utf8Locale) are the shared scanner's (CharScan.h),
// told the code set by posix/ or windows/CodeSet; the rest are each
// platform's: the C library's locale (posix/Mbcs.cc) or the runtime's code
// page (windows/Mbcs.cc). A walk over a whole text should make one
// CharScanner rather than call these per character.
//
// Contract shared by every function:
//   - Arguments are NUL-terminated byte strings; no function reads past the
//     terminator, whatever the bytes are.
//   - A byte that does not start a valid character counts as a character of
//     one byte, so every walk makes progress.
//   - A trailing incomplete sequence is stepped over byte by byte but is not
//     counted by bytesInChars().
#ifndef QEL_PLATFORM_MBCS_H_
#define QEL_PLATFORM_MBCS_H_

#include <cstddef>
#include <string>

namespace qel::port {

// True when the current locale encodes every character in one byte.
bool singleByteLocale();

// Bytes of the character starting at p: 0 at the terminator, 1 for an
// invalid or incomplete sequence, otherwise the width of the character.
int charWidth(const char* p);

// The next character after p (p itself at the terminator).
const char* nextChar(const char* p);

// The start of the character before p, never before start (start itself when
// p == start).
const char* prevChar(const char* start, const char* p);

// Bytes of the first n complete characters of s (fewer when s ends sooner;
// an incomplete sequence at the end is not counted).
std::size_t bytesInChars(const char* s, std::size_t n);

// strncmp-like comparison of at most n bytes; result's sign only.
int compareBytesN(const char* a, const char* b, std::size_t n);

// Collation comparison in the current locale; result's sign only.
int collate(const char* a, const char* b);

// Byte-order (code point order for UTF-8) comparison; result's sign only.
int compareBytes(const char* a, const char* b);

// Writes the lower-case form of the character at src to dst and returns the
// bytes written (at most 2 * charWidth(src), and 1 for an invalid byte, which
// is copied). Writes nothing and returns 0 at the terminator.
int toLowerChar(const char* src, char* dst);

// White-space test of one byte as the runtime's isspace; the byte arrives
// sign-extended, so values below 0 are never white space.
bool isSpace(int c);

// True when the current locale's code set is UTF-8.
bool utf8Locale();

// Decodes the character at p into its Unicode code point and returns its
// width in bytes: 0 at the terminator (cp untouched), otherwise at least 1.
// A byte that starts no valid character, an incomplete sequence, or a
// character the code set cannot name in Unicode gives width 1 and
// cp = U+FFFD.
int decodeChar(const char* p, char32_t* cp);

// Appends the code point in the current locale's code set to out, or "?"
// when the code set cannot hold it.
void appendChar(char32_t cp, std::string& out);

// Appends s[0, n), read in the current locale's code set, to out as UTF-16.
// Unlike the functions above it takes any bytes: a zero byte is U+0000 and
// s[n] is never read. A byte that starts no complete character, or a
// character the code set cannot name in Unicode, becomes one U+FFFD and
// decoding goes on at the next byte.
void appendUtf16(const char* s, std::size_t n, std::u16string& out);

}  // namespace qel::port

#endif  // QEL_PLATFORM_MBCS_H_
