// Multibyte services for the runtime's multibyte code page (_getmbcp),
// which is the system's ANSI code page unless the program chose another
// with _setmbcp.
//
// Three kinds of code page are told apart on every call (the code page may
// change between calls): single-byte ones (1252 and the like), UTF-8 (65001,
// the ANSI code page where the system is set to use UTF-8), decoded here
// strictly with the same rules as on POSIX, and double-byte ones (932, 936,
// 949, 950), whose lead and trail bytes the runtime's _ismbblead and
// _ismbbtrail know. A lead byte followed by a byte that is not a trail byte
// is a character of one byte; a lead byte cut short by the end is an
// incomplete sequence.
#include "platform/Mbcs.h"

#include <windows.h>
// After windows.h, which they need.
#include <mbctype.h>
#include <mbstring.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

namespace qel::port {
namespace {

enum class Encoding { kSingleByte, kUtf8, kDoubleByte };

struct CodePage {
  unsigned number;
  Encoding encoding;
};

Encoding classify(unsigned number) {
  if (number == CP_UTF8) {
    return Encoding::kUtf8;
  }
  CPINFO info{};
  if (number != 0 && GetCPInfo(number, &info) != FALSE && info.MaxCharSize > 1) {
    return Encoding::kDoubleByte;
  }
  return Encoding::kSingleByte;
}

// The last code page seen and its kind, packed in one word (a mark bit, the
// number, the kind): GetCPInfo is asked only when the code page changes.
constexpr std::uint64_t kSeenMark = std::uint64_t{1} << 40;
std::atomic<std::uint64_t> gLastSeen{0};

CodePage currentCodePage() {
  const auto number = static_cast<unsigned>(_getmbcp());
  const std::uint64_t seen = gLastSeen.load(std::memory_order_relaxed);
  if ((seen & kSeenMark) != 0 && static_cast<unsigned>((seen >> 8) & 0xFFFFFFFFu) == number) {
    return {number, static_cast<Encoding>(seen & 0xFF)};
  }
  const Encoding encoding = classify(number);
  gLastSeen.store(
      kSeenMark | (static_cast<std::uint64_t>(number) << 8) | static_cast<std::uint64_t>(encoding),
      std::memory_order_relaxed);
  return {number, encoding};
}

enum class Kind {
  kEnd,        // at the terminator (or the end of the bytes)
  kValid,      // a complete character
  kInvalid,    // a byte that starts no character: one character of one byte
  kIncomplete  // a valid prefix cut short by the end
};

struct Scan {
  int width;  // 0 at the end, 1 for invalid or incomplete bytes
  Kind kind;
};

// Each scanner reads p[i] only for i < avail and stops at a zero byte, so
// one function serves both terminated texts (avail unbounded) and counted
// ones.
Scan scanUtf8(const unsigned char* p, std::size_t avail) {
  if (avail == 0 || p[0] == 0) {
    return {0, Kind::kEnd};
  }
  const unsigned b0 = p[0];
  if (b0 < 0x80) {
    return {1, Kind::kValid};
  }
  int trail = 0;
  unsigned lo = 0x80;  // allowed range of the first trail byte
  unsigned hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    trail = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    trail = 2;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    trail = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, Kind::kInvalid};
  }
  for (int i = 1; i <= trail; ++i) {
    if (static_cast<std::size_t>(i) >= avail || p[i] == 0) {
      return {1, Kind::kIncomplete};
    }
    if (p[i] < lo || p[i] > hi) {
      return {1, Kind::kInvalid};
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return {trail + 1, Kind::kValid};
}

Scan scanDoubleByte(const unsigned char* p, std::size_t avail) {
  if (avail == 0 || p[0] == 0) {
    return {0, Kind::kEnd};
  }
  if (_ismbblead(p[0]) == 0) {
    return {1, Kind::kValid};
  }
  if (avail < 2 || p[1] == 0) {
    return {1, Kind::kIncomplete};
  }
  return _ismbbtrail(p[1]) != 0 ? Scan{2, Kind::kValid} : Scan{1, Kind::kInvalid};
}

Scan scan(const char* s, Encoding encoding, std::size_t avail = SIZE_MAX) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  switch (encoding) {
    case Encoding::kSingleByte:
      return avail == 0 || *p == 0 ? Scan{0, Kind::kEnd} : Scan{1, Kind::kValid};
    case Encoding::kUtf8:
      return scanUtf8(p, avail);
    case Encoding::kDoubleByte:
      break;
  }
  return scanDoubleByte(p, avail);
}

int sign(int v) { return (v > 0) - (v < 0); }

constexpr char32_t kReplacement = 0xFFFD;

// The code point of the complete character p[0, width) of the code page;
// false when the system has no Unicode name for it.
bool toCodePoint(const char* p, int width, const CodePage& page, char32_t* cp) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  if (page.encoding == Encoding::kUtf8) {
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
  if (page.encoding == Encoding::kUtf8) {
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

bool singleByteLocale() { return currentCodePage().encoding == Encoding::kSingleByte; }

int charWidth(const char* p) { return scan(p, currentCodePage().encoding).width; }

const char* nextChar(const char* p) { return p + scan(p, currentCodePage().encoding).width; }

const char* prevChar(const char* start, const char* p) {
  if (p <= start) {
    return start;
  }
  const Encoding encoding = currentCodePage().encoding;
  if (encoding == Encoding::kSingleByte) {
    return p - 1;
  }
  if (encoding == Encoding::kUtf8) {
    // UTF-8 resynchronises: the character before p starts at most three
    // trail bytes back, and only if its sequence ends exactly at p.
    const char* q = p - 1;
    while (q > start && p - q < 4 && (static_cast<unsigned char>(*q) & 0xC0U) == 0x80U) {
      --q;
    }
    if (q != p - 1 && scan(q, encoding).width == p - q) {
      return q;
    }
    return p - 1;
  }
  // A trail byte may also be a lead byte or a plain character: double-byte
  // text cannot be read backwards, so the walk goes forward from the start.
  const char* q = start;
  for (;;) {
    const char* next = q + scan(q, encoding).width;
    if (next >= p || next == q) {
      return q;
    }
    q = next;
  }
}

std::size_t bytesInChars(const char* s, std::size_t n) {
  const Encoding encoding = currentCodePage().encoding;
  const char* p = s;
  for (std::size_t i = 0; i < n; ++i) {
    const Scan sc = scan(p, encoding);
    if (sc.kind == Kind::kEnd || sc.kind == Kind::kIncomplete) {
      break;
    }
    p += sc.width;
  }
  return static_cast<std::size_t>(p - s);
}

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
  const Scan sc = scan(src, page.encoding);
  if (sc.kind == Kind::kEnd) {
    return 0;
  }
  const auto b0 = static_cast<unsigned char>(*src);
  if (page.encoding == Encoding::kSingleByte || (sc.width == 1 && b0 < 0x80)) {
    // The character category of the locale decides, as on POSIX.
    *dst = static_cast<char>(std::tolower(b0));
    return 1;
  }
  if (sc.kind == Kind::kValid && page.encoding == Encoding::kDoubleByte) {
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
  } else if (sc.kind == Kind::kValid) {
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

bool utf8Locale() { return currentCodePage().encoding == Encoding::kUtf8; }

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
  const Scan sc = scan(p, page.encoding);
  if (sc.kind != Kind::kValid || !toCodePoint(p, sc.width, page, cp)) {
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
    const Scan sc = scan(s + i, page.encoding, n - i);
    char32_t cp = 0;
    if (sc.kind != Kind::kValid || !toCodePoint(s + i, sc.width, page, &cp)) {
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
