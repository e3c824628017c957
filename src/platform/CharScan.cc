#include "platform/CharScan.h"

#include "platform/Mbcs.h"

#include <cstring>
#include <cwchar>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QEL_CHARSCAN_SSE2 1
#endif

namespace qel::port {
namespace {

CharScanResult scanUtf8(const unsigned char* p, std::size_t avail) {
  if (avail == 0 || p[0] == 0) {
    return {0, CharKind::kEnd};
  }
  const unsigned b0 = p[0];
  if (b0 < 0x80) {
    return {1, CharKind::kValid};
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
    return {1, CharKind::kInvalid};
  }
  // Each byte is read only after the previous one proved not to be the end.
  for (int i = 1; i <= trail; ++i) {
    if (static_cast<std::size_t>(i) >= avail || p[i] == 0) {
      return {1, CharKind::kIncomplete};
    }
    if (p[i] < lo || p[i] > hi) {
      return {1, CharKind::kInvalid};
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return {trail + 1, CharKind::kValid};
}

CharScanResult scanDoubleByte(const unsigned char* p, std::size_t avail,
                              const unsigned char* byteClass) {
  if (avail == 0 || p[0] == 0) {
    return {0, CharKind::kEnd};
  }
  if ((byteClass[p[0]] & kLeadByte) == 0) {
    return {1, CharKind::kValid};
  }
  if (avail < 2 || p[1] == 0) {
    return {1, CharKind::kIncomplete};
  }
  return (byteClass[p[1]] & kTrailByte) != 0 ? CharScanResult{2, CharKind::kValid}
                                             : CharScanResult{1, CharKind::kInvalid};
}

// Bytes of the double-byte character at p, p not at the terminator (the
// byte after it may be): as scanDoubleByte measures it, without the checks
// a bulk walk has already made.
inline int doubleByteWidth(const unsigned char* p, const unsigned char* byteClass) {
  return (byteClass[p[0]] & kLeadByte) != 0 && p[1] != 0 && (byteClass[p[1]] & kTrailByte) != 0 ? 2
                                                                                                : 1;
}

CharScanResult scanOther(const char* p, std::size_t avail) {
  if (avail == 0 || *p == '\0') {
    return {0, CharKind::kEnd};
  }
  const auto maxWidth = static_cast<std::size_t>(MB_CUR_MAX);
  const std::size_t limit = avail < maxWidth ? avail : maxWidth;
  // mbrlen is never shown the terminator or anything behind it.
  const std::size_t seen = strnlen(p, limit);
  std::mbstate_t state{};
  const std::size_t r = std::mbrlen(p, seen, &state);
  if (r == static_cast<std::size_t>(-2)) {
    return {1, seen < maxWidth ? CharKind::kIncomplete : CharKind::kInvalid};
  }
  if (r == static_cast<std::size_t>(-1) || r == 0 || r > seen) {
    return {1, CharKind::kInvalid};
  }
  return {static_cast<int>(r), CharKind::kValid};
}

constexpr std::size_t kBlock = 16;

// Steps over characters one at a time from p until the position is at or
// after stop (and at most limit - *n more), counting them in *n.
const unsigned char* utf8Steps(const unsigned char* p, const unsigned char* stop,
                               std::int64_t limit, std::int64_t* n) {
  while (p < stop && *n < limit) {
    p += scanUtf8(p, SIZE_MAX).width;
    ++*n;
  }
  return p;
}

#if defined(QEL_CHARSCAN_SSE2)

int highestBit(unsigned v) {
#if defined(__GNUC__)
  return 31 - __builtin_clz(v);
#else
  int i = -1;
  for (; v != 0; v >>= 1) ++i;
  return i;
#endif
}

// Bytes (signed) below bound, as a mask: bit i for byte i.
unsigned below(__m128i v, int bound) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(bound)))));
}

unsigned equal(__m128i v, int b) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b)))));
}

// Validates 16-byte blocks at a fixed stride, so that the loads of one
// block never wait for the result of the last: what a character that
// crosses into the next block still owes travels in `owed` (continuation
// bytes, bit i for byte i of the next block) and `owedRule` (the range its
// second byte must keep after E0, ED, F0 or F4). Characters are counted as
// the bytes that are not continuation bytes, summed per byte lane and
// gathered every so often. Returns where the blocks stopped: a character
// start, from which the byte-by-byte scanner goes on; *judge is set when
// the next block is not plain valid UTF-8, and the scanner must judge its
// characters exactly.
const unsigned char* utf8Blocks(const unsigned char* p, const unsigned char* end,
                                std::int64_t limit, std::int64_t* n, bool* judge) {
  constexpr unsigned kRuleE0 = 1;  // second byte A0..BF
  constexpr unsigned kRuleED = 2;  // 80..9F
  constexpr unsigned kRuleF0 = 4;  // 90..BF
  constexpr unsigned kRuleF4 = 8;  // 80..8F
  unsigned owed = 0;
  unsigned owedRule = 0;
  const unsigned char* owner = nullptr;   // start of the character owed bytes
  std::int64_t counted = *n;              // characters up to the last gathering
  std::int64_t blocks = 0;                // blocks since then
  __m128i contSum = _mm_setzero_si128();  // continuation bytes per lane, negated
  const auto gather = [&]() {
    const __m128i sums =
        _mm_sad_epu8(_mm_sub_epi8(_mm_setzero_si128(), contSum), _mm_setzero_si128());
    const auto conts = static_cast<std::int64_t>(_mm_cvtsi128_si32(sums)) +
                       _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    counted += blocks * static_cast<std::int64_t>(kBlock) - conts;
    blocks = 0;
    contSum = _mm_setzero_si128();
  };
  *judge = false;
  while (static_cast<std::size_t>(end - p) >= kBlock &&
         counted + (blocks + 1) * static_cast<std::int64_t>(kBlock) <= limit) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if ((high | owed) == 0) {
      ++blocks;
      p += kBlock;
      if (blocks == 255) gather();
      continue;
    }
    const __m128i contV = _mm_cmplt_epi8(v, _mm_set1_epi8(-64));  // 0x80..0xBF
    const auto cont = static_cast<unsigned>(_mm_movemask_epi8(contV));
    const unsigned lead = high & ~cont;  // 0xC0..0xFF
    const unsigned fromE0 = lead & ~below(v, -32);
    // Leads that ask more than the structure: C0 and C1 (invalid), E0 and ED
    // (a second-byte rule) and F0..FF (four bytes, or invalid). Without them,
    // and with no rule owed, the structure is the whole check.
    const __m128i specialV =
        _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-17)),   // F0..FF, ASCII
                                  _mm_cmplt_epi8(v, _mm_set1_epi8(-62))),  // 80..C1
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xED)))));
    const unsigned special = lead & static_cast<unsigned>(_mm_movemask_epi8(specialV));
    unsigned needed = 0;
    unsigned nextRule = 0;
    if ((special | owedRule) == 0) {
      needed = owed | (lead << 1) | (fromE0 << 2);
      if ((needed & 0xFFFFU) != cont) {
        *judge = true;
        break;
      }
    } else {
      const unsigned fromF0 = fromE0 & ~below(v, -16);
      if ((lead & below(v, -62)) != 0 || (fromF0 & ~below(v, -11)) != 0) {
        *judge = true;  // C0, C1 and F5..FF start nothing
        break;
      }
      const unsigned three = fromE0 & ~fromF0;
      needed = owed | ((lead | fromE0) << 1) | (fromE0 << 2) | (fromF0 << 3);
      // lead | fromE0 == lead; written out: every lead owes its next byte, a
      // three- or four-byte lead the one after, a four-byte lead a third.
      if ((needed & 0xFFFFU) != cont) {
        *judge = true;
        break;
      }
      const unsigned rule = owedRule;
      if (fromE0 != 0) {
        const unsigned e0 = equal(v, 0xE0) & three;
        const unsigned ed = equal(v, 0xED) & three;
        const unsigned f0 = equal(v, 0xF0) & fromF0;
        const unsigned f4 = equal(v, 0xF4) & fromF0;
        if ((e0 | ed | f0 | f4 | rule) != 0) {
          const unsigned to8F = cont & below(v, -112);  // 0x80..0x8F
          const unsigned to9F = cont & below(v, -96);   // 0x80..0x9F
          const unsigned first = rule;                  // byte 0's rule, owed
          const unsigned bad = ((e0 << 1 | ((first & kRuleE0) != 0 ? 1U : 0U)) & to9F) |
                               ((ed << 1 | ((first & kRuleED) != 0 ? 1U : 0U)) & cont & ~to9F) |
                               ((f0 << 1 | ((first & kRuleF0) != 0 ? 1U : 0U)) & to8F) |
                               ((f4 << 1 | ((first & kRuleF4) != 0 ? 1U : 0U)) & cont & ~to8F);
          if ((bad & 0xFFFFU) != 0) {
            *judge = true;
            break;
          }
          nextRule = ((e0 >> 15) != 0 ? kRuleE0 : 0) | ((ed >> 15) != 0 ? kRuleED : 0) |
                     ((f0 >> 15) != 0 ? kRuleF0 : 0) | ((f4 >> 15) != 0 ? kRuleF4 : 0);
        }
      } else if (rule != 0) {
        const unsigned to8F = cont & below(v, -112);
        const unsigned to9F = cont & below(v, -96);
        const bool bad = ((rule & kRuleE0) != 0 && (to9F & 1U) != 0) ||
                         ((rule & kRuleED) != 0 && (to9F & 1U) == 0) ||
                         ((rule & kRuleF0) != 0 && (to8F & 1U) != 0) ||
                         ((rule & kRuleF4) != 0 && (to8F & 1U) == 0);
        if (bad) {
          *judge = true;
          break;
        }
      }
    }
    contSum = _mm_add_epi8(contSum, contV);
    ++blocks;
    owed = needed >> kBlock;
    owedRule = nextRule;
    if (owed != 0) {
      owner = p + highestBit(lead);
    }
    p += kBlock;
    if (blocks == 255) gather();
  }
  gather();
  if (owed != 0) {
    // The character that crosses into the block not taken was counted; its
    // last bytes are not yet checked: it is scanned again.
    p = owner;
    --counted;
  }
  *n = counted;
  return p;
}

#else

// Portable: only runs of ASCII are taken a block at a time.
const unsigned char* utf8Blocks(const unsigned char* p, const unsigned char* end,
                                std::int64_t limit, std::int64_t* n, bool* judge) {
  *judge = false;
  while (static_cast<std::size_t>(end - p) >= kBlock &&
         *n + static_cast<std::int64_t>(kBlock) <= limit) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    if (((a | b) & 0x8080808080808080ULL) != 0) {
      *judge = true;
      return p;
    }
    p += kBlock;
    *n += static_cast<std::int64_t>(kBlock);
  }
  return p;
}

#endif

// Steps over the UTF-8 characters that start before end, at most limit -
// *done of them, adding them to *done. [p, end) holds no zero byte; bytes
// past end are read only up to the terminator.
const unsigned char* utf8Run(const unsigned char* p, const unsigned char* end, std::int64_t limit,
                             std::int64_t* done) {
  while (p < end && *done < limit) {
    if (static_cast<std::size_t>(end - p) >= kBlock &&
        limit - *done >= static_cast<std::int64_t>(kBlock)) {
      bool judge = false;
      const unsigned char* q = utf8Blocks(p, end, limit, done, &judge);
      if (judge) {
        q = utf8Steps(q, q + kBlock, limit, done);
      }
      if (q != p) {
        p = q;
        continue;
      }
    }
    p += scanUtf8(p, SIZE_MAX).width;
    ++*done;
  }
  return p;
}

}  // namespace

CharScanResult scanChar(const char* p, const CodeSet& cs, std::size_t avail) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  switch (cs.kind) {
    case CodeSetKind::kSingleByte:
      return avail == 0 || *u == 0 ? CharScanResult{0, CharKind::kEnd}
                                   : CharScanResult{1, CharKind::kValid};
    case CodeSetKind::kUtf8:
      return scanUtf8(u, avail);
    case CodeSetKind::kDoubleByte:
      return scanDoubleByte(u, avail, cs.byteClass);
    case CodeSetKind::kOther:
      break;
  }
  return scanOther(p, avail);
}

const char* CharScanner::prev(const char* start, const char* p) const {
  if (p <= start) {
    return start;
  }
  if (cs_.kind == CodeSetKind::kSingleByte) {
    return p - 1;
  }
  if (cs_.kind == CodeSetKind::kUtf8) {
    // UTF-8 resynchronises: the character before p starts at most three
    // trail bytes back, and only if its sequence ends exactly at p.
    const char* q = p - 1;
    while (q > start && p - q < 4 && (static_cast<unsigned char>(*q) & 0xC0U) == 0x80U) {
      --q;
    }
    if (q != p - 1 && width(q) == p - q) {
      return q;
    }
    return p - 1;
  }
  // A trail byte may also be a lead byte or a plain character: such text
  // cannot be read backwards, so the walk goes forward from the start.
  const char* q = start;
  for (;;) {
    const char* n = next(q);
    if (n >= p || n == q) {
      return q;
    }
    q = n;
  }
}

std::size_t CharScanner::bytesInChars(const char* s, std::size_t n) const {
  const char* p = s;
  for (std::size_t i = 0; i < n; ++i) {
    const CharScanResult sc = scan(p);
    if (sc.kind == CharKind::kEnd || sc.kind == CharKind::kIncomplete) {
      break;
    }
    p += sc.width;
  }
  return static_cast<std::size_t>(p - s);
}

const char* CharScanner::advance(const char* p, std::int64_t n, std::int64_t* stepped) const {
  std::int64_t done = 0;
  if (n > 0) {
    if (cs_.kind == CodeSetKind::kSingleByte) {
      const std::size_t k = strnlen(p, static_cast<std::size_t>(n));
      p += k;
      done = static_cast<std::int64_t>(k);
    } else if (cs_.kind == CodeSetKind::kUtf8) {
      // The bytes ahead are measured a window at a time (strnlen), so a
      // short walk in a long text reads little past what it steps over.
      constexpr std::int64_t kWindow = 4096;
      const auto* u = reinterpret_cast<const unsigned char*>(p);
      while (done < n) {
        const std::int64_t left = n - done;
        const std::int64_t want = left < kWindow / 4 ? 4 * left : kWindow;
        const std::size_t avail =
            strnlen(reinterpret_cast<const char*>(u), static_cast<std::size_t>(want));
        if (avail == 0) {
          break;
        }
        u = utf8Run(u, u + avail, n, &done);
      }
      p = reinterpret_cast<const char*>(u);
    } else if (cs_.kind == CodeSetKind::kDoubleByte) {
      const auto* u = reinterpret_cast<const unsigned char*>(p);
      for (; done < n && *u != 0; ++done) {
        u += doubleByteWidth(u, cs_.byteClass);
      }
      p = reinterpret_cast<const char*>(u);
    } else {
      for (; done < n && *p != '\0'; ++done) {
        p = next(p);
      }
    }
  }
  if (stepped != nullptr) {
    *stepped = done;
  }
  return p;
}

const char* CharScanner::advanceTo(const char* p, const char* q, std::int64_t* stepped) const {
  if (p >= q) {
    return p;
  }
  if (cs_.kind == CodeSetKind::kSingleByte) {
    *stepped += q - p;
    return q;
  }
  if (cs_.kind == CodeSetKind::kUtf8) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return reinterpret_cast<const char*>(
        utf8Run(u, reinterpret_cast<const unsigned char*>(q), INT64_MAX, stepped));
  }
  std::int64_t n = 0;
  if (cs_.kind == CodeSetKind::kDoubleByte) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto* const e = reinterpret_cast<const unsigned char*>(q);
    for (; u < e; ++n) {
      u += doubleByteWidth(u, cs_.byteClass);
    }
    *stepped += n;
    return reinterpret_cast<const char*>(u);
  }
  while (p < q) {
    p = next(p);
    ++n;
  }
  *stepped += n;
  return p;
}

const char* CharScanner::wellFormed(const char* p, const char* end) const {
  if (cs_.kind == CodeSetKind::kSingleByte) {
    return end;
  }
  if (cs_.kind != CodeSetKind::kUtf8) {
    return p;
  }
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  const auto* e = reinterpret_cast<const unsigned char*>(end);
  while (u < e) {
    std::int64_t n = 0;
    bool judge = false;
    u = utf8Blocks(u, e, INT64_MAX, &n, &judge);
    // Fewer than a block left, or a block to judge: character by character.
    const unsigned char* stop = judge ? u + kBlock : e;
    while (u < stop && u < e) {
      const CharScanResult sc = scanUtf8(u, SIZE_MAX);
      if (sc.kind != CharKind::kValid) {
        return reinterpret_cast<const char*>(u);
      }
      u += sc.width;
    }
  }
  return reinterpret_cast<const char*>(u);
}

std::int64_t CharScanner::count(const char* s) const {
  if (s == nullptr) {
    return 0;
  }
  const std::size_t len = std::strlen(s);
  if (cs_.kind == CodeSetKind::kSingleByte) {
    return static_cast<std::int64_t>(len);
  }
  std::int64_t n = 0;
  advanceTo(s, s + len, &n);
  return n;
}

// The one-character services of Mbcs.h, each asking for the code set once.

bool singleByteLocale() { return currentCodeSet().kind == CodeSetKind::kSingleByte; }

bool utf8Locale() { return currentCodeSet().kind == CodeSetKind::kUtf8; }

int charWidth(const char* p) { return CharScanner().width(p); }

const char* nextChar(const char* p) { return CharScanner().next(p); }

const char* prevChar(const char* start, const char* p) { return CharScanner().prev(start, p); }

std::size_t bytesInChars(const char* s, std::size_t n) { return CharScanner().bytesInChars(s, n); }

}  // namespace qel::port
