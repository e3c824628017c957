#include "foundation/ReplaceBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// Against byte loops, on texts of every length around the block sizes (and a
// few past the 255 blocks a count gathers) with matches sparse and dense,
// replacements of 0 to 17 bytes, an output block of exactly the result and
// one byte and removals in a block of exactly the text (the address
// sanitizer sees any access past either).
TEST(ReplaceBytesTest, MatchesByteLoops) {
  std::mt19937 rng(5);
  for (int round = 0; round < 4000; ++round) {
    const unsigned dense = 1 + rng() % 8;
    std::string src(round % 50 == 0 ? 4000 + rng() % 6000 : rng() % 100, 'x');
    for (char& c : src) c = rng() % dense == 0 ? '%' : static_cast<char>('a' + rng() % 3);
    const std::string to = std::string("<0123456789abcdef>").substr(0, rng() % 18);
    std::string want;
    for (char c : src) want += c == '%' ? to : std::string(1, c);
    auto out = std::make_unique<char[]>(want.size() + 1);
    out[want.size()] = '#';
    char* end = qel::replaceByte(out.get(), src.data(), src.size(), '%', to.data(), to.size());
    ASSERT_EQ(std::string(out.get(), end), want) << round;
    ASSERT_EQ(out[want.size()], '#') << round;
    std::string removed;
    for (char c : src) {
      if (c != '%') removed += c;
    }
    auto in = std::make_unique<char[]>(src.size());
    std::memcpy(in.get(), src.data(), src.size());
    ASSERT_EQ(std::string(in.get(), qel::removeByte(in.get(), src.size(), '%')), removed) << round;
    ASSERT_EQ(qel::countByte(src.data(), src.size(), '%'),
              static_cast<std::size_t>(std::count(src.begin(), src.end(), '%')))
        << round;
  }
}

// Short patterns against a scan that takes the leftmost occurrence and goes
// on after it, on texts that repeat the pattern (whole tiles of sixteen
// bytes, and runs cut short) among stray bytes, in an output block of exactly
// the text's length, zero-filled, that must be zero past the result.
TEST(ReplaceBytesTest, ShortPatternsMatchALeftmostScan) {
  std::mt19937 rng(6);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t m = 1 + rng() % 16;
    std::string pat;
    for (std::size_t j = 0; j < m; ++j) pat += "%ab"[rng() % 3];
    const std::string to = std::string("<0123456789abcdef>").substr(0, rng() % (m + 1));
    std::string src;
    const std::size_t len = rng() % 200;
    while (src.size() < len) {
      src += rng() % 3 != 0 ? pat.substr(0, rng() % 4 == 0 ? rng() % m : m)
                            : std::string(1, "%abx"[rng() % 4]);
    }
    std::string want;
    std::size_t wantCount = 0;
    for (std::size_t i = 0; i < src.size();) {
      if (src.compare(i, m, pat) == 0) {
        want += to;
        i += m;
        ++wantCount;
      } else {
        want += src[i++];
      }
    }
    auto in = std::make_unique<char[]>(src.size());
    std::memcpy(in.get(), src.data(), src.size());
    auto out = std::make_unique<char[]>(src.size());  // zero-filled
    std::size_t count = 0;
    char* end = qel::replaceShort(out.get(), in.get(), src.size(), pat.data(), m, to.data(),
                                  to.size(), &count);
    ASSERT_EQ(std::string(out.get(), end), want) << round << ": " << pat << " in " << src;
    ASSERT_EQ(count, wantCount) << round;
    ASSERT_EQ(std::count(end, out.get() + src.size(), '\0'), out.get() + src.size() - end) << round;
  }
}

}  // namespace
