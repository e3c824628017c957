#include "foundation/ReplaceBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace {

// Against byte loops, on texts of every length around the block sizes (and a
// few past the 255 blocks a count gathers) with matches sparse and dense,
// replacements of 0 to 17 bytes, and an output block of exactly the result
// and one byte (the address sanitizer sees any store past it).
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
    ASSERT_EQ(qel::countByte(src.data(), src.size(), '%'),
              static_cast<std::size_t>(std::count(src.begin(), src.end(), '%')))
        << round;
  }
}

}  // namespace
