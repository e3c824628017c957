#include "binding/ModifiedUtf8.h"

#include <cstdint>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel {

namespace {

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

namespace {

#if defined(__SSE2__)

// Copies the leading units of in[0, n) that lie in 1..0x7F to out as bytes
// and returns how many there were. Works on 16 units at a time and may
// write up to 15 bytes past the copied run, never past out + n.
std::size_t copyAsciiRun(const char16_t* in, std::size_t n, char* out) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    // Signed saturation maps 0x0100..0x7FFF to 0xFF and 0x8000..0xFFFF to
    // 0x00, so a byte lies in 1..0x7F exactly when its unit does.
    const __m128i bytes = _mm_packus_epi16(lo, hi);
    const int notAscii = _mm_movemask_epi8(bytes) | _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    if (notAscii != 0) return i + static_cast<std::size_t>(__builtin_ctz(notAscii));
  }
  while (i < n && in[i] != 0 && in[i] < 0x80) {
    out[i] = static_cast<char>(in[i]);
    ++i;
  }
  return i;
}

#else

// Portable form of the above: blocks of 16 tested and copied with loops the
// compiler vectorises, then unit by unit.
std::size_t copyAsciiRun(const char16_t* in, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    unsigned notAscii = 0;
    for (int k = 0; k < 16; ++k) notAscii |= static_cast<char16_t>(in[i + k] - 1) >= 0x7F;
    if (notAscii != 0) break;
    for (int k = 0; k < 16; ++k) out[i + k] = static_cast<char>(in[i + k]);
  }
  while (i < n && in[i] != 0 && in[i] < 0x80) {
    out[i] = static_cast<char>(in[i]);
    ++i;
  }
  return i;
}

#endif

}  // namespace

std::size_t utf16ToModifiedUtf8(const char16_t* in, std::size_t n, char* out) {
  char* o = out;
  std::size_t i = 0;
  while (i < n) {
    // out has 3 bytes per unit, so the run copy (which may write ahead of
    // the run by up to 15 bytes, within its n - i units) stays inside it.
    const std::size_t run = copyAsciiRun(in + i, n - i, o);
    i += run;
    o += run;
    // Then the units outside ASCII up to the next ASCII one.
    while (i < n) {
      const std::uint32_t c = in[i];
      if (c - 1 < 0x7F) break;
      if (c < 0x800) {  // includes U+0000, written as C0 80
        o[0] = static_cast<char>(0xC0 | (c >> 6));
        o[1] = static_cast<char>(0x80 | (c & 0x3F));
        o += 2;
      } else {
        o[0] = static_cast<char>(0xE0 | (c >> 12));
        o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        o[2] = static_cast<char>(0x80 | (c & 0x3F));
        o += 3;
      }
      ++i;
    }
  }
  return static_cast<std::size_t>(o - out);
}

std::size_t modifiedUtf8Capacity(std::size_t n) {
  if (n > (std::numeric_limits<std::size_t>::max() - 1) / 3) throw std::bad_alloc();
  return 3 * n + 1;
}

}  // namespace qel
