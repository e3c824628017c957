// Multibyte services for the runtime's multibyte code page (_getmbcp),
// which is the system's ANSI code page unless the program chose another
// with _setmbcp: case mapping, collation and conversion to and from
// Unicode. Walking the characters is the shared scanner's work
// (platform/CharScan.h), told the code set by CodeSet.cc.
#include "platform/Mbcs.h"

#include <windows.h>
// After windows.h, which they need.
#include <mbctype.h>
#include <mbstring.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/CharScan.h"
#include "platform/CodeSet.h"

namespace qel::port {
namespace {

struct CodePage {
  unsigned number;
  CodeSet cs;
};

CodePage currentCodePage() { return {static_cast<unsigned>(_getmbcp()), currentCodeSet()}; }

int sign(int v) { return (v > 0) - (v < 0); }

constexpr char32_t kReplacement = 0xFFFD;

// The code point of the complete character p[0, width) of the code page;
// false when the system has no Unicode name for it.
bool toCodePoint(const char* p, int width, const CodePage& page, char32_t* cp) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  if (page.cs.kind == CodeSetKind::kUtf8) {
    static constexpr unsigned kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t v = u[0] & kLeadMask[width];
    for (int i = 1; i < width; ++i) {
      v = (v << 6) | (u[i] & 0x3Fu);
    }
    *cp = v;
    return true;
  }
  wchar_t wide[2] = {};
  const int n = MultiByteToWideChar(page.number, MB_ERR_INVALID_CHARS, p, width, wide, 2);
  // Some tables map bytes they do not define onto look-alikes (US-ASCII,
  // 20127, strips the high bit): only a character that converts back to
  // the same bytes is one of the code page's.
  char back[4];
  BOOL usedDefault = FALSE;
  const int k = n > 0 ? WideCharToMultiByte(page.number, WC_NO_BEST_FIT_CHARS, wide, n, back,
                                            sizeof back, nullptr, &usedDefault)
                      : 0;
  if (k != width || usedDefault != FALSE ||
      std::memcmp(back, p, static_cast<std::size_t>(k)) != 0) {
    return false;
  }
  if (n == 1 && (wide[0] < 0xD800 || wide[0] > 0xDFFF)) {
    *cp = static_cast<char32_t>(wide[0]);
    return true;
  }
  if (n == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF) {
    *cp = 0x10000 + ((static_cast<char32_t>(wide[0]) - 0xD800) << 10) +
          (static_cast<char32_t>(wide[1]) - 0xDC00);
    return true;
  }
  return false;
}

// Writes cp in the code page to out (room for 4 bytes); the bytes written,
// 0 when the code page cannot hold it.
int fromCodePoint(char32_t cp, const CodePage& page, char* out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  if (page.cs.kind == CodeSetKind::kUtf8) {
    if (cp < 0x80) {
      out[0] = static_cast<char>(cp);
      return 1;
    }
    if (cp < 0x800) {
      out[0] = static_cast<char>(0xC0 | (cp >> 6));
      out[1] = static_cast<char>(0x80 | (cp & 0x3F));
      return 2;
    }
    if (cp < 0x10000) {
      out[0] = static_cast<char>(0xE0 | (cp >> 12));
      out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (cp & 0x3F));
      return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
  }
  wchar_t wide[2];
  int units = 1;
  if (cp < 0x10000) {
    wide[0] = static_cast<wchar_t>(cp);
  } else {
    wide[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    units = 2;
  }
  // No best fit: a character the code page lacks must not turn into a
  // look-alike (or a path separator).
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(page.number, WC_NO_BEST_FIT_CHARS, wide, units, out, 4, nullptr,
                                    &usedDefault);
  return n > 0 && usedDefault == FALSE ? n : 0;
}

}  // namespace

int compareBytesN(const char* a, const char* b, std::size_t n) {
  return n == 0 ? 0 : sign(std::strncmp(a, b, n));
}

int collate(const char* a, const char* b) {
  // The runtime's multibyte collation: a double-byte character is one unit.
  return sign(_mbscoll(reinterpret_cast<const unsigned char*>(a),
                       reinterpret_cast<const unsigned char*>(b)));
}

int compareBytes(const char* a, const char* b) { return sign(std::strcmp(a, b)); }

int toLowerChar(const char* src, char* dst) {
  const CodePage page = currentCodePage();
  const CharScanResult sc = scanChar(src, page.cs);
  if (sc.kind == CharKind::kEnd) {
    return 0;
  }
  const auto b0 = static_cast<unsigned char>(*src);
  if (page.cs.kind == CodeSetKind::kSingleByte || (sc.width == 1 && b0 < 0x80)) {
    // The character category of the locale decides, as on POSIX.
    *dst = static_cast<char>(std::tolower(b0));
    return 1;
  }
  if (sc.kind == CharKind::kValid && page.cs.kind == CodeSetKind::kDoubleByte) {
    // The runtime's case map of the code page (full-width Latin letters).
    const unsigned c = (static_cast<unsigned>(b0) << 8) | static_cast<unsigned char>(src[1]);
    const unsigned lower = _mbctolower(sc.width == 2 ? c : b0);
    if (lower > 0xFF && lower <= 0xFFFF) {
      dst[0] = static_cast<char>(lower >> 8);
      dst[1] = static_cast<char>(lower & 0xFF);
      return 2;
    }
    if (lower <= 0xFF && sc.width == 1) {
      *dst = static_cast<char>(lower);
      return 1;
    }
  } else if (sc.kind == CharKind::kValid) {
    char32_t cp = 0;
    // The system's case mapping (the runtime's towlower knows ASCII only in
    // the "C" locale); characters beyond the first plane are left as they
    // are.
    if (toCodePoint(src, sc.width, page, &cp) && cp < 0x10000) {
      const auto unit = static_cast<wchar_t>(cp);
      wchar_t mapped = unit;
      // Invariant: the same mapping whatever the user's language (no
      // Turkish dotless i).
      LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, &unit, 1, &mapped, 1);
      const auto lower = static_cast<char32_t>(mapped);
      char buf[4];
      const int k = lower != cp ? fromCodePoint(lower, page, buf) : 0;
      if (k > 0 && k <= 2 * sc.width) {
        std::memcpy(dst, buf, static_cast<std::size_t>(k));
        return k;
      }
    }
  }
  // Invalid, incomplete, unconvertible or already lower case: copied as is.
  std::memcpy(dst, src, static_cast<std::size_t>(sc.width));
  return sc.width;
}

bool isSpace(int c) { return c >= 0 && c <= UCHAR_MAX && std::isspace(c) != 0; }

int decodeChar(const char* p, char32_t* cp) {
  const auto b0 = static_cast<unsigned char>(*p);
  if (b0 == 0) {
    return 0;
  }
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  const CodePage page = currentCodePage();
  const CharScanResult sc = scanChar(p, page.cs);
  if (sc.kind != CharKind::kValid || !toCodePoint(p, sc.width, page, cp)) {
    *cp = kReplacement;
    return 1;
  }
  return sc.width;
}

void appendChar(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  char buf[4];
  const int n = fromCodePoint(cp, currentCodePage(), buf);
  if (n == 0) {
    out += '?';
  } else {
    out.append(buf, static_cast<std::size_t>(n));
  }
}

void appendUtf16(const char* s, std::size_t n, std::u16string& out) {
  const CodePage page = currentCodePage();
  std::size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {  // a zero byte included: U+0000
      out += static_cast<char16_t>(b0);
      ++i;
      continue;
    }
    const CharScanResult sc = scanChar(s + i, page.cs, n - i);
    char32_t cp = 0;
    if (sc.kind != CharKind::kValid || !toCodePoint(s + i, sc.width, page, &cp)) {
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    i += static_cast<std::size_t>(sc.width);
  }
}

}  // namespace qel::port
