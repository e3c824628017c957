#include "binding/SystemText.h"

#include "platform/Mbcs.h"

namespace qel {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void appendCodePoint(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

// The shape of a sequence starting with lead byte b: how many continuation
// bytes follow and the range allowed for the first of them (the later ones
// are always 80..BF). The first-byte ranges exclude overlong forms and code
// points above U+10FFFF; surrogates (ED A0..BF) pass here and are refused
// once decoded, which is where the JDK refuses them.
struct Shape {
  int trail;  // 0: b starts no sequence
  unsigned char lo;
  unsigned char hi;
};

Shape shapeOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::u16string utf8ToUtf16(const char* text, std::size_t n) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::u16string out;
  out.reserve(n);  // never more units than bytes
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b0 = s[i];
    if (b0 < 0x80) {
      out += static_cast<char16_t>(b0);
      ++i;
      continue;
    }
    const Shape shape = shapeOf(b0);
    if (shape.trail == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // Take continuation bytes while they fit the shape; j ends after the
    // longest valid prefix, which is what one U+FFFD stands for when the
    // sequence is incomplete.
    char32_t cp = b0 & (0x3Fu >> shape.trail);
    std::size_t j = i + 1;
    int taken = 0;
    unsigned char lo = shape.lo;
    unsigned char hi = shape.hi;
    while (taken < shape.trail && j < n && s[j] >= lo && s[j] <= hi) {
      cp = (cp << 6) | (s[j] & 0x3Fu);
      ++j;
      ++taken;
      lo = 0x80;
      hi = 0xBF;
    }
    if (taken < shape.trail || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += kReplacement;
    } else {
      appendCodePoint(cp, out);
    }
    i = j;
  }
  return out;
}

std::u16string systemTextToUtf16(const char* s, std::size_t n) {
  if (port::utf8Locale()) return utf8ToUtf16(s, n);
  std::u16string out;
  out.reserve(n);
  port::appendUtf16(s, n, out);
  return out;
}

}  // namespace qel
