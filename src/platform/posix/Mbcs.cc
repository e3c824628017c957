// Multibyte services for the current LC_CTYPE locale: case mapping,
// collation and conversion to and from Unicode. Walking the characters is
// the shared scanner's work (platform/CharScan.h).
#include "platform/Mbcs.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "platform/CharScan.h"
#include "platform/CodeSet.h"

namespace qel::port {

namespace {

// Maps any comparison result to -1, 0 or 1.
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

int compareBytesN(const char* a, const char* b, std::size_t n) {
  // A zero count compares equal without reading either string.
  return n == 0 ? 0 : sign(std::strncmp(a, b, n));
}

// Orders by the current LC_COLLATE locale, not by byte value.
int collate(const char* a, const char* b) { return sign(std::strcoll(a, b)); }

int compareBytes(const char* a, const char* b) { return sign(std::strcmp(a, b)); }

// Writes the lower-case form of the one character at src to dst and returns the bytes written, or
// 0 at the terminating NUL; dst needs room for twice the source character's width.
int toLowerChar(const char* src, char* dst) {
  const CodeSet cs = currentCodeSet();
  const CharScanResult sc = scanChar(src, cs);
  if (sc.kind == CharKind::kEnd) {
    return 0;
  }
  const auto b0 = static_cast<unsigned char>(*src);
  // Single-byte code sets and ASCII bytes go through tolower on the unsigned byte value.
  if (cs.kind == CodeSetKind::kSingleByte || (sc.width == 1 && b0 < 0x80)) {
    *dst = static_cast<char>(std::tolower(b0));
    return 1;
  }
  if (sc.kind == CharKind::kValid) {
    std::mbstate_t in{};
    wchar_t wc = 0;
    const auto width = static_cast<std::size_t>(sc.width);
    // The conversion must use exactly the width the scanner found; otherwise the character is
    // copied unchanged.
    if (std::mbrtowc(&wc, src, width, &in) == width) {
      const auto lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wc)));
      if (lower != wc) {
        char buf[MB_LEN_MAX];
        std::mbstate_t out{};
        const std::size_t k = std::wcrtomb(buf, lower, &out);
        // A lower-case form longer than twice the source width is not written, so a 2-byte
        // character never writes more than 4 bytes.
        if (k != static_cast<std::size_t>(-1) && k > 0 && k <= 2 * width) {
          std::memcpy(dst, buf, k);
          return static_cast<int>(k);
        }
      }
    }
  }
  // Invalid, incomplete, unconvertible or already lower case: copied as is.
  std::memcpy(dst, src, static_cast<std::size_t>(sc.width));
  return sc.width;
}

// Values outside 0..UCHAR_MAX, such as EOF or a negative char, return false instead of reaching
// isspace.
bool isSpace(int c) { return c >= 0 && c <= UCHAR_MAX && std::isspace(c) != 0; }

// Returns the bytes consumed, or 0 at NUL; an invalid or unconvertible sequence gives U+FFFD and
// consumes one byte, so decoding resumes at the next byte.
int decodeChar(const char* p, char32_t* cp) {
  constexpr char32_t kReplacement = 0xFFFD;
  const CodeSet cs = currentCodeSet();
  const auto b0 = static_cast<unsigned char>(*p);
  if (b0 == 0) {
    return 0;
  }
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  const CharScanResult sc = scanChar(p, cs);
  if (sc.kind != CharKind::kValid) {
    *cp = kReplacement;
    return 1;
  }
  if (cs.kind == CodeSetKind::kUtf8) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    static constexpr unsigned kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // For C3 A9: C3 & 0x1F = 0x03, then (0x03 << 6) | (A9 & 0x3F = 0x29) = 0xE9.
    char32_t v = u[0] & kLeadMask[sc.width];
    for (int i = 1; i < sc.width; ++i) {
      v = (v << 6) | (u[i] & 0x3Fu);
    }
    *cp = v;
    return sc.width;
  }
  // glibc's wchar_t holds UCS-4 code points in every locale.
  std::mbstate_t state{};
  wchar_t wc = 0;
  const auto width = static_cast<std::size_t>(sc.width);
  // Code points beyond 0x10FFFF and surrogates are not Unicode scalars and become U+FFFD.
  if (std::mbrtowc(&wc, p, width, &state) != width || wc < 0 || wc > 0x10FFFF ||
      (wc >= 0xD800 && wc <= 0xDFFF)) {
    *cp = kReplacement;
    return 1;
  }
  *cp = static_cast<char32_t>(wc);
  return sc.width;
}

// Encodes cp in the current locale; a character the locale cannot represent is appended as '?'.
void appendChar(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  char buf[MB_LEN_MAX];
  std::mbstate_t state{};
  // glibc's wchar_t holds UCS-4 code points in every locale.
  const std::size_t n = std::wcrtomb(buf, static_cast<wchar_t>(cp), &state);
  if (n == static_cast<std::size_t>(-1)) {
    out += '?';
  } else {
    out.append(buf, n);
  }
}

// Converts exactly n bytes, which need not end in NUL, to UTF-16 and appends the result; each bad
// byte becomes U+FFFD and conversion carries on.
void appendUtf16(const char* s, std::size_t n, std::u16string& out) {
  constexpr char16_t kReplacement = 0xFFFD;
  const auto maxWidth = static_cast<std::size_t>(MB_CUR_MAX);
  std::mbstate_t state{};
  std::size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {  // as decodeChar: the portable character set is ASCII
      out += static_cast<char16_t>(b0);
      ++i;
      continue;
    }
    // At most MB_CUR_MAX bytes, and never more than remain, are offered to mbrtowc.
    const std::size_t avail = n - i < maxWidth ? n - i : maxWidth;
    wchar_t wc = 0;
    const std::size_t r = std::mbrtowc(&wc, s + i, avail, &state);
    // glibc's wchar_t holds UCS-4 code points in every locale.
    if (r == 0 || r > avail || wc < 0 || wc > 0x10FFFF || (wc >= 0xD800 && wc <= 0xDFFF)) {
      out += kReplacement;  // invalid (-1), incomplete (-2) or not a Unicode scalar
      // The shift state is reset after a failure, so the next byte is decoded from the initial
      // state.
      state = std::mbstate_t{};
      ++i;
      continue;
    }
    const auto cp = static_cast<char32_t>(wc);
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 = 0x3D gives 0xD83D, and 0xF600 & 0x3FF =
      // 0x200 gives 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    i += r;
  }
}

}  // namespace qel::port
