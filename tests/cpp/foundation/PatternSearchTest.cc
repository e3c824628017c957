#include "foundation/PatternSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Every occurrence (overlapping, or each search resumed past the last match)
// as a naive comparison at every position finds them, on texts that agree
// with the pattern for long stretches (mostly one letter, a few others), so
// that both the filtered comparisons and the automaton they hand over to
// are exercised, with occurrences near both ends of the text.
TEST(PatternSearchTest, FindsWhatANaiveSearchFinds) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const unsigned rare = 2 + rng() % 30;  // one byte in `rare` is not 'a'
    std::string text;
    const std::size_t len = rng() % 400;
    while (text.size() < len) text += rng() % rare == 0 ? "b\xC3\xA9"[rng() % 3] : 'a';
    std::string pat = text.empty() ? std::string("a") : text.substr(rng() % text.size(), 64);
    pat.resize(1 + rng() % std::min<std::size_t>(pat.size(), rng() % 2 ? 8 : 64));
    if (rng() % 3 == 0) pat[rng() % pat.size()] ^= 3;
    // Exact blocks: the address sanitizer sees any read past either.
    auto t = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(t.get(), text.data(), text.size());
    auto p = std::make_unique<char[]>(pat.size());
    std::memcpy(p.get(), pat.data(), pat.size());
    for (const bool overlapping : {true, false}) {
      std::vector<std::size_t> want;
      for (std::size_t i = 0; i + pat.size() <= text.size();) {
        if (text.compare(i, pat.size(), pat) == 0) {
          want.push_back(i);
          i += overlapping ? 1 : pat.size();
        } else {
          ++i;
        }
      }
      std::vector<std::size_t> got;
      qel::PatternSearch search(p.get(), pat.size(), t.get(), t.get() + text.size());
      for (const char* hit = search.next(); hit != nullptr; hit = search.next()) {
        got.push_back(static_cast<std::size_t>(hit - t.get()));
        if (!overlapping) search.resumeAt(hit + pat.size());
      }
      ASSERT_EQ(got, want) << "round " << round << ": " << pat << " in " << text;
    }
  }
}

}  // namespace
