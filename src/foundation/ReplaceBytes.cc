#include "foundation/ReplaceBytes.h"

#include <algorithm>
#include <cstring>

#include "foundation/BitScan.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QEL_REPLACEBYTES_SSE2 1
#endif
// SSSE3's byte shuffle packs the bytes a removal keeps; it is used where the
// processor has it (asked once), the compiler being told per function.
#if defined(QEL_REPLACEBYTES_SSE2) && defined(__GNUC__) && \
    (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define QEL_REPLACEBYTES_SSSE3 1
#endif

namespace qel {
namespace {

#if defined(QEL_REPLACEBYTES_SSSE3)
// For each mask of the bytes of eight to drop: the shuffle that moves the
// kept ones to the front, in order, and how many they are.
struct PackTable {
  unsigned char shuffle[256][8];
  unsigned char kept[256];
};

constexpr PackTable makePackTable() {
  PackTable t{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned k = 0;
    for (unsigned j = 0; j < 8; ++j) {
      if (((m >> j) & 1U) == 0) {
        t.shuffle[m][k++] = static_cast<unsigned char>(j);
      }
    }
    t.kept[m] = static_cast<unsigned char>(k);
    for (; k < 8; ++k) {
      t.shuffle[m][k] = 0x80;  // a zero byte
    }
  }
  return t;
}

constexpr PackTable kPack = makePackTable();

bool haveSsse3() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return have;
}

// Sixteen bytes at a time, each half packed by one shuffle and stored as
// eight bytes. In place: every store lands at or before the bytes it
// replaces, within the block already loaded.
__attribute__((target("ssse3"))) std::size_t removeSsse3(char* t, std::size_t len, char c,
                                                         std::size_t* done) {
  const __m128i cV = _mm_set1_epi8(c);
  std::size_t out = 0;
  std::size_t i = 0;
  for (; len - i >= 16; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const auto drop = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cV)));
    if (drop == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(t + out), v);
      out += 16;
      continue;
    }
    const unsigned lo = drop & 0xFFU;
    const unsigned hi = drop >> 8;
    _mm_storel_epi64(
        reinterpret_cast<__m128i*>(t + out),
        _mm_shuffle_epi8(v, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.shuffle[lo]))));
    out += kPack.kept[lo];
    _mm_storel_epi64(
        reinterpret_cast<__m128i*>(t + out),
        _mm_shuffle_epi8(_mm_srli_si128(v, 8),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.shuffle[hi]))));
    out += kPack.kept[hi];
  }
  *done = i;
  return out;
}
#endif

}  // namespace

std::size_t removeByte(char* t, std::size_t len, char c) {
  std::size_t out = 0;
  std::size_t i = 0;
#if defined(QEL_REPLACEBYTES_SSSE3)
  if (haveSsse3()) {
    out = removeSsse3(t, len, c, &i);
  }
#endif
  // Branch-free, so that dense matches cost no mispredictions.
  for (; i < len; ++i) {
    const char b = t[i];
    t[out] = b;
    out += b != c ? 1 : 0;
  }
  return out;
}

char* replaceShort(char* out, const char* src, std::size_t len, const char* pat, std::size_t m,
                   const char* to, std::size_t toBytes, std::size_t* count) {
  char* const room = out + len;
  std::size_t i = 0;
  std::size_t n = 0;
#if defined(QEL_REPLACEBYTES_SSE2)
  // Blocks without the pattern's first byte are copied whole; at a
  // candidate the pattern is compared in one go, and where the text repeats
  // the pattern, as many copies as fit in sixteen bytes are replaced at once.
  // The output never runs ahead of the input (toBytes <= m), so a 16-byte
  // store at out stays within len; loads stay below i + 32 <= len.
  const std::size_t k = 16 / m;  // copies of the pattern in a tile
  alignas(16) char patTile[16] = {};
  alignas(16) char toTile[16] = {};
  for (std::size_t c = 0; c < k; ++c) {
    std::memcpy(patTile + c * m, pat, m);
    if (toBytes != 0) {  // to may be null then
      std::memcpy(toTile + c * toBytes, to, toBytes);
    }
  }
  const __m128i patV = _mm_load_si128(reinterpret_cast<const __m128i*>(patTile));
  const __m128i toV = _mm_load_si128(reinterpret_cast<const __m128i*>(toTile));
  const __m128i firstV = _mm_set1_epi8(pat[0]);
  const unsigned one = m == 16 ? 0xFFFFU : (1U << m) - 1;
  const unsigned all = k * m == 16 ? 0xFFFFU : (1U << (k * m)) - 1;
  while (len - i >= 32) {
    // Branches rather than arithmetic on what was loaded: where they are
    // predicted, the next load need not wait for this one.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const auto eq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, patV)));
    if ((eq & all) == all) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), toV);
      out += k * toBytes;
      i += k * m;
      n += k;
      continue;
    }
    if ((eq & one) == one) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), toV);
      out += toBytes;
      i += m;
      ++n;
      continue;
    }
    // No occurrence here: the bytes up to the next candidate (at least one)
    // are copied.
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, firstV))) & ~1U;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    const std::size_t skip = hits == 0 ? 16 : static_cast<std::size_t>(lowestBit(hits));
    out += skip;
    i += skip;
  }
#endif
  while (i < len) {
    if (src[i] == pat[0] && len - i >= m && std::memcmp(src + i, pat, m) == 0) {
      for (std::size_t j = 0; j < toBytes; ++j) {
        *out++ = to[j];
      }
      i += m;
      ++n;
    } else {
      *out++ = src[i++];
    }
  }
  // A store may have reached up to 15 bytes past the end: zero again.
  std::memset(out, 0, std::min<std::size_t>(16, static_cast<std::size_t>(room - out)));
  *count += n;
  return out;
}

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
