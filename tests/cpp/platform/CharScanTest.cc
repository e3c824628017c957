#include "platform/CharScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LocaleFixture.h"
#include "support/RandomText.h"

namespace {

using qel::port::CharScanner;

// The bulk walks must step exactly as next() does, one character at a time,
// whatever the bytes: long runs of ASCII and of valid characters (taken a
// block at a time), the second-byte rules of E0, ED, F0 and F4 across block
// boundaries, and invalid or truncated sequences anywhere; wellFormed stops
// at the first character that is not valid.
void checkBulkWalks(unsigned seed, const CharScanner& chars = CharScanner()) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 400; ++round) {
    const std::string text = qel::testing::randomText(rng, 1 + rng() % 200);
    auto copy = std::make_unique<char[]>(text.size() + 1);  // exact: ASan sees overreads
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    const char* s = copy.get();
    std::vector<const char*> starts;  // by next(), the reference
    for (const char* p = s; *p != '\0'; p = chars.next(p)) starts.push_back(p);
    const auto total = static_cast<std::int64_t>(starts.size());
    ASSERT_EQ(chars.count(s), total) << seed << "/" << round;
    for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{15}, std::int64_t{16},
                           std::int64_t{17}, total / 2, total - 1, total, total + 5}) {
      std::int64_t stepped = -1;
      const char* at = chars.advance(s, n, &stepped);
      const std::int64_t expect = std::max<std::int64_t>(0, std::min(n, total));
      ASSERT_EQ(stepped, expect) << seed << "/" << round << " n=" << n;
      ASSERT_EQ(at, expect < total ? starts[expect] : s + text.size()) << seed << "/" << round;
    }
    // wellFormed: whole valid characters up to the first that is not.
    const char* end = s + text.size();
    const char* plain = chars.wellFormed(s, end);
    const char* p = s;
    while (p < plain && chars.scan(p).kind == qel::port::CharKind::kValid) p = chars.next(p);
    ASSERT_EQ(p, plain) << seed << "/" << round;
    ASSERT_TRUE(plain == end || chars.scan(plain).kind != qel::port::CharKind::kValid ||
                chars.kind() == qel::port::CodeSetKind::kDoubleByte);  // none there
    for (std::size_t q = 0; q <= text.size(); ++q) {
      std::int64_t stepped = 7;
      const char* at = chars.advanceTo(s, s + q, &stepped);
      std::size_t k = 0;
      while (k < starts.size() && starts[k] < s + q) ++k;
      ASSERT_EQ(stepped, 7 + static_cast<std::int64_t>(k)) << seed << "/" << round << " q=" << q;
      ASSERT_EQ(at, k < starts.size() ? starts[k] : s + text.size()) << seed << "/" << round;
    }
  }
}

class CharScanUtf8Test : public LocaleFixture {
 protected:
  CharScanUtf8Test() : LocaleFixture("C.UTF-8") {}
};

class CharScanCLocaleTest : public LocaleFixture {
 protected:
  CharScanCLocaleTest() : LocaleFixture("C") {}
};

TEST_F(CharScanUtf8Test, BulkWalksStepAsNextDoes) {
  for (unsigned seed = 1; seed <= 5; ++seed) checkBulkWalks(seed);
}

TEST_F(CharScanCLocaleTest, BulkWalksStepAsNextDoes) { checkBulkWalks(11); }

// A double-byte code set given by its table, as Windows' code page 932 has
// it: leads 81..9F and E0..FC, trails 40..7E and 80..FC.
TEST(CharScanDoubleByteTest, BulkWalksStepAsNextDoes) {
  static unsigned char table[256];
  for (int b = 0; b < 256; ++b) {
    table[b] = static_cast<unsigned char>(
        ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? qel::port::kLeadByte : 0) |
        ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC) ? qel::port::kTrailByte : 0));
  }
  checkBulkWalks(21, CharScanner(qel::port::CodeSet{qel::port::CodeSetKind::kDoubleByte, table}));
}

}  // namespace
