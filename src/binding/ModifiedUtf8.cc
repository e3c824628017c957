#include "binding/ModifiedUtf8.h"

#include <cstdint>

namespace qel {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool isCont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid modified UTF-8 sequence at s[i] (1-3), or 0 when the
// bytes there are not one.
std::size_t validSequence(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char b = s[i];
  if (b >= 0x01 && b <= 0x7F) return 1;
  if (b >= 0xC2 && b <= 0xDF) return i + 1 < n && isCont(s[i + 1]) ? 2 : 0;
  if (b == 0xC0) return i + 1 < n && s[i + 1] == 0x80 ? 2 : 0;  // encoded NUL
  if (b >= 0xE0 && b <= 0xEF) {
    if (i + 2 >= n || !isCont(s[i + 1]) || !isCont(s[i + 2])) return 0;
    if (b == 0xE0 && s[i + 1] < 0xA0) return 0;  // overlong
    return 3;  // surrogates (ED A0-BF ..) are how Java spells U+10000 and up
  }
  return 0;
}

// Length of a standard 4-byte UTF-8 sequence at s[i], or 0.
std::size_t fourByteSequence(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char b = s[i];
  if (b < 0xF0 || b > 0xF4 || i + 3 >= n) return 0;
  if (!isCont(s[i + 1]) || !isCont(s[i + 2]) || !isCont(s[i + 3])) return 0;
  if (b == 0xF0 && s[i + 1] < 0x90) return 0;  // overlong
  if (b == 0xF4 && s[i + 1] > 0x8F) return 0;  // above U+10FFFF
  return 4;
}

void appendThreeByte(std::string& out, std::uint32_t unit) {
  out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
  out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
}

}  // namespace

bool isModifiedUtf8(const char* s, std::size_t n) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  std::size_t i = 0;
  while (i < n) {
    if (u[i] >= 0x01 && u[i] <= 0x7F) {  // fast path for ASCII runs
      ++i;
      continue;
    }
    const std::size_t len = validSequence(u, i, n);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string toModifiedUtf8(const char* s, std::size_t n) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  std::string out;
  out.reserve(n + n / 2);
  std::size_t i = 0;
  while (i < n) {
    if (std::size_t len = validSequence(u, i, n); len != 0) {
      out.append(s + i, len);
      i += len;
    } else if (fourByteSequence(u, i, n) != 0) {
      const std::uint32_t cp = ((u[i] & 0x07u) << 18) | ((u[i + 1] & 0x3Fu) << 12) |
                               ((u[i + 2] & 0x3Fu) << 6) | (u[i + 3] & 0x3Fu);
      const std::uint32_t v = cp - 0x10000;
      appendThreeByte(out, 0xD800 | (v >> 10));
      appendThreeByte(out, 0xDC00 | (v & 0x3FF));
      i += 4;
    } else {
      out.append(kReplacement);
      ++i;
    }
  }
  return out;
}

std::size_t utf16ToModifiedUtf8(const char16_t* in, std::size_t n, char* out) {
  char* o = out;
  std::size_t i = 0;
  while (i < n) {
    // ASCII runs dominate: take them 16 units at a time with branch-free
    // loops the compiler vectorises, then finish the run unit by unit.
    while (i + 16 <= n) {
      unsigned notAscii = 0;
      for (int k = 0; k < 16; ++k) notAscii |= static_cast<char16_t>(in[i + k] - 1) >= 0x7F;
      if (notAscii != 0) break;
      for (int k = 0; k < 16; ++k) o[k] = static_cast<char>(in[i + k]);
      i += 16;
      o += 16;
    }
    while (i < n && in[i] != 0 && in[i] < 0x80) *o++ = static_cast<char>(in[i++]);
    if (i == n) break;
    const std::uint32_t c = in[i++];
    if (c < 0x800) {  // includes U+0000, written as C0 80
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace qel
