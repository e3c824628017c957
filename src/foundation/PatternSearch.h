// The byte occurrences of a pattern in a counted text, left to right, in time
// linear in text plus pattern whatever either holds.
//
// Candidates are found many bytes at a time: positions whose first and last
// bytes both agree with the pattern's (SSE2 where it is there, memchr
// elsewhere), each then compared in place. When those comparisons have cost
// more than a few times the bytes passed (a repetitive text that agrees with
// the pattern for long stretches), the search goes on as a Knuth-Morris-Pratt
// automaton from where it stands, which compares each text byte a bounded
// number of times, amortised.
#ifndef QEL_FOUNDATION_PATTERNSEARCH_H_
#define QEL_FOUNDATION_PATTERNSEARCH_H_

#include <cstddef>
#include <memory>

namespace qel {

class PatternSearch {
 public:
  // pattern: m >= 1 bytes; text: [begin, end). Both must outlive the object;
  // the pattern may lie inside the text.
  PatternSearch(const char* pattern, std::size_t m, const char* begin, const char* end);
  PatternSearch(const PatternSearch&) = delete;
  PatternSearch& operator=(const PatternSearch&) = delete;

  // The start of the next occurrence, null when there is none. Occurrences
  // come in increasing order, overlapping ones included: the one after hit
  // starts at hit + 1 or later.
  const char* next();

  // Later occurrences start at or after p (p not before the last one
  // returned, at most end): used to skip past a match that was taken.
  void resumeAt(const char* p);

 private:
  const char* filtered();
  const char* automaton();
  void startAutomaton(const char* at);

  static constexpr std::size_t kInline = 32;
  const char* pat_;
  std::size_t m_;
  const char* begin_;
  const char* end_;
  const char* at_;        // the filter: the first position not yet judged
  std::size_t work_ = 0;  // the filter: bytes compared to judge candidates
  // The automaton, once started: at_ is then where it reads next, k_ the
  // pattern bytes matched before it.
  bool automaton_ = false;
  std::size_t k_ = 0;
  std::size_t inline_[kInline];
  std::unique_ptr<std::size_t[]> heap_;
  const std::size_t* fail_ = nullptr;
};

}  // namespace qel

#endif  // QEL_FOUNDATION_PATTERNSEARCH_H_
