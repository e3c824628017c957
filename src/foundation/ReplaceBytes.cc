#include "foundation/ReplaceBytes.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QEL_REPLACEBYTES_SSE2 1
#endif

namespace qel {
namespace {

#if defined(QEL_REPLACEBYTES_SSE2)
int lowestBit(unsigned v) {
#if defined(__GNUC__)
  return __builtin_ctz(v);
#else
  int i = 0;
  for (; (v & 1U) == 0; v >>= 1) ++i;
  return i;
#endif
}
#endif

}  // namespace

std::size_t countByte(const char* s, std::size_t len, char c) {
  std::size_t n = 0;
  std::size_t i = 0;
#if defined(QEL_REPLACEBYTES_SSE2)
  // Per-lane counts in bytes, gathered before any can reach 256.
  const __m128i cV = _mm_set1_epi8(c);
  while (len - i >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int k = 0; k < 255 && len - i >= 16; ++k, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, cV));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    n += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < len; ++i) {
    n += s[i] == c ? 1 : 0;
  }
  return n;
}

char* replaceByte(char* out, const char* src, std::size_t len, char from, const char* to,
                  std::size_t toBytes) {
  std::size_t i = 0;
#if defined(QEL_REPLACEBYTES_SSE2)
  if (toBytes >= 1 && toBytes <= 16) {
    // Each piece is written as a whole 16-byte store and the output moved on
    // by its real length, so that a match costs a few instructions however
    // close the next one is. A store reaches at most 15 bytes past the end
    // of the output so far, and while 32 bytes or more are left, at least 16
    // bytes of result follow the block; loads reach at most 31 bytes past i.
    alignas(16) char pad[16] = {};
    std::memcpy(pad, to, toBytes);
    const __m128i toV = _mm_load_si128(reinterpret_cast<const __m128i*>(pad));
    const __m128i fromV = _mm_set1_epi8(from);
    while (len - i >= 32) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, fromV)));
      std::size_t done = 0;  // bytes of this block written
      while (hits != 0) {
        const auto b = static_cast<std::size_t>(lowestBit(hits));
        const std::size_t gap = b - done;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + done)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + gap), toV);
        out += gap + toBytes;  // one step of the chain per match
        done = b + 1;
        hits &= hits - 1;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + done)));
      out += 16 - done;
      i += 16;
    }
  }
#endif
  for (; i < len; ++i) {
    const char c = src[i];
    if (c == from) {
      for (std::size_t j = 0; j < toBytes; ++j) {
        *out++ = to[j];
      }
    } else {
      *out++ = c;
    }
  }
  return out;
}

}  // namespace qel
