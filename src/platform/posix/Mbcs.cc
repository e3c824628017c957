// Multibyte services for the current LC_CTYPE locale.
//
// Three encodings are told apart on every call (the locale may change between
// calls): single-byte locales (MB_CUR_MAX == 1), UTF-8, decoded here without
// the C library so that the rules for bad input are ours, and any other
// multibyte locale, handled with mbrlen/mbrtowc.
//
// UTF-8 is decoded strictly: overlong forms, UTF-16 surrogates (ED A0..BF)
// and code points above U+10FFFF are invalid, so each of their bytes is a
// character of its own. A valid prefix cut short by the terminator is an
// incomplete sequence: stepped over byte by byte, never counted by
// bytesInChars().
#include "platform/Mbcs.h"

#include <langinfo.h>
#include <strings.h>

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace qel::port {
namespace {

enum class Encoding { kSingleByte, kUtf8, kOther };

Encoding currentEncoding() {
  if (MB_CUR_MAX == 1) {
    return Encoding::kSingleByte;
  }
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr &&
      (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0)) {
    return Encoding::kUtf8;
  }
  return Encoding::kOther;
}

enum class Kind {
  kEnd,        // at the terminator
  kValid,      // a complete character
  kInvalid,    // a byte that starts no character: one character of one byte
  kIncomplete  // a valid prefix cut short by the terminator
};

struct Scan {
  int width;  // 0 at the terminator, 1 for invalid or incomplete bytes
  Kind kind;
};

Scan scanUtf8(const char* s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  const unsigned b0 = p[0];
  if (b0 == 0) {
    return {0, Kind::kEnd};
  }
  if (b0 < 0x80) {
    return {1, Kind::kValid};
  }
  int trail = 0;
  unsigned lo = 0x80;  // allowed range of the first trail byte
  unsigned hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    trail = 1;
  } else if (b0 == 0xE0) {
    trail = 2;
    lo = 0xA0;  // no overlong forms
  } else if (b0 == 0xED) {
    trail = 2;
    hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xE1 && b0 <= 0xEF) {
    trail = 2;
  } else if (b0 == 0xF0) {
    trail = 3;
    lo = 0x90;
  } else if (b0 >= 0xF1 && b0 <= 0xF3) {
    trail = 3;
  } else if (b0 == 0xF4) {
    trail = 3;
    hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, Kind::kInvalid};
  }
  // Each byte is read only after the previous one proved not to be the
  // terminator, so the scan never leaves the string.
  for (int i = 1; i <= trail; ++i) {
    const unsigned b = p[i];
    if (b == 0) {
      return {1, Kind::kIncomplete};
    }
    if (b < lo || b > hi) {
      return {1, Kind::kInvalid};
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return {trail + 1, Kind::kValid};
}

Scan scanOther(const char* p) {
  if (*p == '\0') {
    return {0, Kind::kEnd};
  }
  const std::size_t maxWidth = MB_CUR_MAX;
  // mbrlen is never shown the terminator or anything behind it.
  const std::size_t avail = strnlen(p, maxWidth);
  std::mbstate_t state{};
  const std::size_t r = std::mbrlen(p, avail, &state);
  if (r == static_cast<std::size_t>(-2)) {
    return {1, avail < maxWidth ? Kind::kIncomplete : Kind::kInvalid};
  }
  if (r == static_cast<std::size_t>(-1) || r == 0 || r > avail) {
    return {1, Kind::kInvalid};
  }
  return {static_cast<int>(r), Kind::kValid};
}

Scan scan(const char* p, Encoding enc) {
  switch (enc) {
    case Encoding::kSingleByte:
      return *p == '\0' ? Scan{0, Kind::kEnd} : Scan{1, Kind::kValid};
    case Encoding::kUtf8:
      return scanUtf8(p);
    case Encoding::kOther:
      break;
  }
  return scanOther(p);
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

bool singleByteLocale() { return MB_CUR_MAX == 1; }

int charWidth(const char* p) { return scan(p, currentEncoding()).width; }

const char* nextChar(const char* p) { return p + scan(p, currentEncoding()).width; }

const char* prevChar(const char* start, const char* p) {
  if (p <= start) {
    return start;
  }
  const Encoding enc = currentEncoding();
  if (enc == Encoding::kSingleByte) {
    return p - 1;
  }
  if (enc == Encoding::kUtf8) {
    // UTF-8 resynchronises: the character before p starts at most three
    // trail bytes back, and only if its sequence ends exactly at p.
    const char* q = p - 1;
    while (q > start && p - q < 4 && (static_cast<unsigned char>(*q) & 0xC0U) == 0x80U) {
      --q;
    }
    if (q != p - 1 && scanUtf8(q).width == p - q) {
      return q;
    }
    return p - 1;
  }
  // Other encodings cannot be read backwards: walk forward from the start.
  const char* q = start;
  for (;;) {
    const char* next = q + scan(q, enc).width;
    if (next >= p || next == q) {
      return q;
    }
    q = next;
  }
}

std::size_t bytesInChars(const char* s, std::size_t n) {
  const Encoding enc = currentEncoding();
  const char* p = s;
  for (std::size_t i = 0; i < n; ++i) {
    const Scan sc = scan(p, enc);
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

int collate(const char* a, const char* b) { return sign(std::strcoll(a, b)); }

int compareBytes(const char* a, const char* b) { return sign(std::strcmp(a, b)); }

int toLowerChar(const char* src, char* dst) {
  const Encoding enc = currentEncoding();
  const Scan sc = scan(src, enc);
  if (sc.kind == Kind::kEnd) {
    return 0;
  }
  const auto b0 = static_cast<unsigned char>(*src);
  if (enc == Encoding::kSingleByte || (sc.width == 1 && b0 < 0x80)) {
    *dst = static_cast<char>(std::tolower(b0));
    return 1;
  }
  if (sc.kind == Kind::kValid) {
    std::mbstate_t in{};
    wchar_t wc = 0;
    const auto width = static_cast<std::size_t>(sc.width);
    if (std::mbrtowc(&wc, src, width, &in) == width) {
      const auto lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wc)));
      if (lower != wc) {
        char buf[MB_LEN_MAX];
        std::mbstate_t out{};
        const std::size_t k = std::wcrtomb(buf, lower, &out);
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

bool isSpace(int c) { return c >= 0 && c <= UCHAR_MAX && std::isspace(c) != 0; }

bool utf8Locale() { return currentEncoding() == Encoding::kUtf8; }

int decodeChar(const char* p, char32_t* cp) {
  constexpr char32_t kReplacement = 0xFFFD;
  const Encoding enc = currentEncoding();
  const auto b0 = static_cast<unsigned char>(*p);
  if (b0 == 0) {
    return 0;
  }
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  const Scan sc = scan(p, enc);
  if (sc.kind != Kind::kValid) {
    *cp = kReplacement;
    return 1;
  }
  if (enc == Encoding::kUtf8) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    static constexpr unsigned kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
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
  if (std::mbrtowc(&wc, p, width, &state) != width || wc < 0 || wc > 0x10FFFF ||
      (wc >= 0xD800 && wc <= 0xDFFF)) {
    *cp = kReplacement;
    return 1;
  }
  *cp = static_cast<char32_t>(wc);
  return sc.width;
}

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
    const std::size_t avail = n - i < maxWidth ? n - i : maxWidth;
    wchar_t wc = 0;
    const std::size_t r = std::mbrtowc(&wc, s + i, avail, &state);
    // glibc's wchar_t holds UCS-4 code points in every locale.
    if (r == 0 || r > avail || wc < 0 || wc > 0x10FFFF || (wc >= 0xD800 && wc <= 0xDFFF)) {
      out += kReplacement;  // invalid (-1), incomplete (-2) or not a Unicode scalar
      state = std::mbstate_t{};
      ++i;
      continue;
    }
    const auto cp = static_cast<char32_t>(wc);
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    i += r;
  }
}

}  // namespace qel::port
