#include "foundation/PatternSearch.h"

#include <cstring>

#include "foundation/BitScan.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QEL_PATTERNSEARCH_SSE2 1
#endif

namespace qel {
namespace {

// The first position c in [q, last] with c[0] == first and c[m - 1] ==
// final, null when there is none. Reads nothing past last + m - 1.
const char* candidate(const char* q, const char* last, std::size_t m, char first, char final) {
#if defined(QEL_PATTERNSEARCH_SSE2)
  // Sixteen positions at a time: their first bytes and their last bytes.
  const __m128i firsts = _mm_set1_epi8(first);
  const __m128i finals = _mm_set1_epi8(final);
  while (last - q >= 15) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + m - 1));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firsts), _mm_cmpeq_epi8(b, finals))));
    if (hits != 0) {
      return q + lowestBit(hits);
    }
    q += 16;
  }
#endif
  while (q <= last) {
    const void* hit = std::memchr(q, first, static_cast<std::size_t>(last - q) + 1);
    if (hit == nullptr) {
      return nullptr;
    }
    q = static_cast<const char*>(hit);
    if (q[m - 1] == final) {
      return q;
    }
    ++q;
  }
  return nullptr;
}

}  // namespace

PatternSearch::PatternSearch(const char* pattern, std::size_t m, const char* begin, const char* end)
    : pat_(pattern), m_(m), begin_(begin), end_(end), at_(begin) {}

const char* PatternSearch::next() { return automaton_ ? automaton() : filtered(); }

void PatternSearch::resumeAt(const char* p) {
  at_ = p;
  k_ = 0;
}

const char* PatternSearch::filtered() {
  while (static_cast<std::size_t>(end_ - at_) >= m_) {
    const char* c = candidate(at_, end_ - m_, m_, pat_[0], pat_[m_ - 1]);
    if (c == nullptr) {
      at_ = end_;
      return nullptr;
    }
    // Comparing in place stays linear while it costs a bounded multiple of
    // the bytes passed; beyond that the automaton takes over from c.
    if (work_ > 4 * static_cast<std::size_t>(c - begin_) + 8 * m_) {
      startAutomaton(c);
      return automaton();
    }
    std::size_t j = 1;
    while (j + 1 < m_ && c[j] == pat_[j]) {
      ++j;
    }
    work_ += j;
    at_ = c + 1;
    if (j + 1 >= m_) {
      return c;
    }
  }
  return nullptr;
}

void PatternSearch::startAutomaton(const char* at) {
  std::size_t* f = inline_;
  if (m_ > kInline) {
    heap_ = std::make_unique<std::size_t[]>(m_);
    f = heap_.get();
  }
  // f[i]: length of the longest proper prefix of pat[0..i] that is also a
  // suffix of it.
  f[0] = 0;
  for (std::size_t i = 1, k = 0; i < m_; ++i) {
    while (k > 0 && pat_[i] != pat_[k]) {
      k = f[k - 1];
    }
    if (pat_[i] == pat_[k]) {
      ++k;
    }
    f[i] = k;
  }
  fail_ = f;
  automaton_ = true;
  at_ = at;
  k_ = 0;
}

const char* PatternSearch::automaton() {
  const char* q = at_;
  for (;;) {
    if (k_ == 0) {
      const void* hit = std::memchr(q, pat_[0], static_cast<std::size_t>(end_ - q));
      if (hit == nullptr) {
        at_ = end_;
        return nullptr;
      }
      q = static_cast<const char*>(hit);
      // From no partial match, the bytes that agree with the pattern here
      // are exactly the state the automaton would reach reading them.
      std::size_t j = 1;
      while (j < m_ && q + j < end_ && q[j] == pat_[j]) {
        ++j;
      }
      k_ = j;
      q += j;
    } else {
      if (q == end_) {
        at_ = q;
        return nullptr;
      }
      const char c = *q;
      while (k_ > 0 && pat_[k_] != c) {
        k_ = fail_[k_ - 1];
      }
      if (pat_[k_] == c) {
        ++k_;
      }
      ++q;
    }
    if (k_ == m_) {
      k_ = fail_[m_ - 1];
      at_ = q;
      return q - m_;
    }
  }
}

}  // namespace qel
