#include "platform/Mbcs.h"

#include <gtest/gtest.h>

#include "LocaleFixture.h"

#include <clocale>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qel::port;  // NOLINT(google-build-using-namespace): test of this namespace

class MbcsUtf8Test : public LocaleFixture {
 protected:
  MbcsUtf8Test() : LocaleFixture("C.UTF-8") {}
};

class MbcsCLocaleTest : public LocaleFixture {
 protected:
  MbcsCLocaleTest() : LocaleFixture("C") {}
};

// A Shift-JIS locale exercises the mbrlen path; present only where it was
// generated (localedef -f SHIFT_JIS -i ja_JP ja_JP.SJIS).
class MbcsShiftJisTest : public LocaleFixture {
 protected:
  MbcsShiftJisTest() : LocaleFixture("ja_JP.SJIS") {}
};

// A heap copy of exactly the bytes and terminator, so that AddressSanitizer
// catches any read past the end.
std::unique_ptr<char[]> exactCopy(const std::string& s) {
  auto p = std::make_unique<char[]>(s.size() + 1);
  std::memcpy(p.get(), s.c_str(), s.size() + 1);
  return p;
}

// Character start offsets of s found by walking with nextChar.
std::vector<std::size_t> walk(const char* s) {
  std::vector<std::size_t> starts;
  for (const char* p = s; *p != '\0'; p = nextChar(p)) {
    starts.push_back(static_cast<std::size_t>(p - s));
  }
  return starts;
}

// Walks every random byte string forward and back: each step makes
// progress, prevChar undoes nextChar exactly, bytesInChars never exceeds
// the bytes, and toLowerChar fits a destination of twice the width.
void checkRandomWalks(unsigned seed, const std::vector<unsigned char>& pool) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(rng() % 12, 'a');
    for (char& c : bytes) {
      c = static_cast<char>(pool[rng() % pool.size()]);
    }
    const auto buf = exactCopy(bytes);
    const char* s = buf.get();
    const std::vector<std::size_t> starts = walk(s);
    ASSERT_LE(starts.size(), bytes.size());
    std::size_t end = bytes.size();
    for (std::size_t i = starts.size(); i-- > 0;) {
      ASSERT_EQ(prevChar(s, s + end), s + starts[i]) << "round " << round;
      ASSERT_GE(charWidth(s + starts[i]), 1);
      end = starts[i];
    }
    EXPECT_EQ(prevChar(s, s), s);
    EXPECT_EQ(nextChar(s + bytes.size()), s + bytes.size());
    EXPECT_LE(bytesInChars(s, bytes.size()), bytes.size());
    for (std::size_t at : starts) {
      const auto width = static_cast<std::size_t>(charWidth(s + at));
      auto dst = std::make_unique<char[]>(2 * width);
      const int written = toLowerChar(s + at, dst.get());
      EXPECT_GE(written, 1);
      EXPECT_LE(static_cast<std::size_t>(written), 2 * width);
    }
  }
}

// --- UTF-8 --------------------------------------------------------------------------

TEST_F(MbcsUtf8Test, WidthsOfValidCharacters) {
  EXPECT_FALSE(singleByteLocale());
  EXPECT_EQ(charWidth(""), 0);
  EXPECT_EQ(charWidth("a"), 1);
  EXPECT_EQ(charWidth("\xC3\xA9"), 2);          // U+00E9
  EXPECT_EQ(charWidth("\xE2\x82\xAC"), 3);      // U+20AC
  EXPECT_EQ(charWidth("\xF0\x9F\x98\x80"), 4);  // U+1F600
  EXPECT_EQ(charWidth("\xF4\x8F\xBF\xBF"), 4);  // U+10FFFF
  EXPECT_EQ(charWidth("\xEF\xBF\xBF"), 3);      // U+FFFF
}

TEST_F(MbcsUtf8Test, InvalidBytesAreOneByteCharacters) {
  EXPECT_EQ(charWidth("\x80"), 1);              // lone trail byte
  EXPECT_EQ(charWidth("\xC0\x80"), 1);          // overlong NUL
  EXPECT_EQ(charWidth("\xC1\xBF"), 1);          // overlong
  EXPECT_EQ(charWidth("\xE0\x80\x80"), 1);      // overlong 3-byte form
  EXPECT_EQ(charWidth("\xF0\x80\x80\x80"), 1);  // overlong 4-byte form
  EXPECT_EQ(charWidth("\xED\xA0\x80"), 1);      // surrogate U+D800
  EXPECT_EQ(charWidth("\xED\x9F\xBF"), 3);      // U+D7FF, just below
  EXPECT_EQ(charWidth("\xF4\x90\x80\x80"), 1);  // above U+10FFFF
  EXPECT_EQ(charWidth("\xF5\x80\x80\x80"), 1);
  EXPECT_EQ(charWidth("\xFF"), 1);
  EXPECT_EQ(charWidth("\xE2\x28\xA1"), 1);  // bad second byte
  EXPECT_EQ(charWidth("\xE2\x82\x28"), 1);  // bad third byte
  // Invalid bytes are counted as characters.
  EXPECT_EQ(bytesInChars("\x80\xFF"
                         "a",
                         3),
            3u);
  EXPECT_EQ(walk("\xC0\x80\xE2\x82\xAC").size(), 3u);
}

TEST_F(MbcsUtf8Test, TruncatedSequenceAtTheEnd) {
  const auto buf = exactCopy("a\xC3\xA9\xF0\x9F\x98");  // "a", "é", cut emoji
  const char* s = buf.get();
  EXPECT_EQ(charWidth(s + 3), 1);
  EXPECT_EQ(walk(s), (std::vector<std::size_t>{0, 1, 3, 4, 5}));
  EXPECT_EQ(bytesInChars(s, 1), 1u);
  EXPECT_EQ(bytesInChars(s, 2), 3u);
  EXPECT_EQ(bytesInChars(s, 3), 3u);  // the cut sequence is not counted
  EXPECT_EQ(bytesInChars(s, 100), 3u);
  EXPECT_EQ(bytesInChars(s, 0), 0u);
  EXPECT_EQ(bytesInChars("\xE2\x82", 5), 0u);
  EXPECT_EQ(bytesInChars("\xC3", 1), 0u);
  // Walking back from the end goes byte by byte over the cut bytes.
  EXPECT_EQ(prevChar(s, s + 6), s + 5);
  EXPECT_EQ(prevChar(s, s + 5), s + 4);
  EXPECT_EQ(prevChar(s, s + 4), s + 3);
  EXPECT_EQ(prevChar(s, s + 3), s + 1);
  EXPECT_EQ(prevChar(s, s + 1), s);
}

TEST_F(MbcsUtf8Test, PrevCharNeverGoesBeforeStart) {
  const auto buf = exactCopy("\x80\x80\x80\x80\x80");
  const char* s = buf.get();
  // A start in the middle of trail bytes: the walk stops there.
  EXPECT_EQ(prevChar(s + 2, s + 2), s + 2);
  EXPECT_EQ(prevChar(s + 2, s + 3), s + 2);
  EXPECT_EQ(prevChar(s + 2, s + 5), s + 4);
  const auto euro = exactCopy("\xE2\x82\xAC");
  EXPECT_EQ(prevChar(euro.get(), euro.get() + 3), euro.get());
  EXPECT_EQ(prevChar(euro.get() + 1, euro.get() + 3), euro.get() + 2);
  // Four trail bytes after a lead: no character is that long.
  const auto longRun = exactCopy("\xF0\x90\x80\x80\x80");
  EXPECT_EQ(prevChar(longRun.get(), longRun.get() + 5), longRun.get() + 4);
}

TEST_F(MbcsUtf8Test, LowerCaseMapping) {
  char out[8] = {};
  EXPECT_EQ(toLowerChar("A", out), 1);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(toLowerChar("\xC3\x89", out), 2);  // U+00C9 -> U+00E9
  EXPECT_EQ(std::string(out, 2), "\xC3\xA9");
  EXPECT_EQ(toLowerChar("\xC8\xBA", out), 3);  // U+023A -> U+2C65 grows
  EXPECT_EQ(std::string(out, 3), "\xE2\xB1\xA5");
  EXPECT_EQ(toLowerChar("\xE2\x82\xAC", out), 3);  // no lower case: copied
  EXPECT_EQ(std::string(out, 3), "\xE2\x82\xAC");
  EXPECT_EQ(toLowerChar("\xC3", out), 1);  // incomplete: copied byte
  EXPECT_EQ(out[0], '\xC3');
  EXPECT_EQ(toLowerChar("\xC0\x80", out), 1);
  EXPECT_EQ(out[0], '\xC0');
  EXPECT_EQ(toLowerChar("", out), 0);
}

TEST_F(MbcsUtf8Test, Comparisons) {
  EXPECT_EQ(compareBytes("abc", "abc"), 0);
  EXPECT_EQ(compareBytes("abc", "abd"), -1);
  EXPECT_EQ(compareBytes("\xC3\xA9", "z"), 1);  // code point order
  EXPECT_EQ(compareBytes("\xC3\xA9", "\xE2\x82\xAC"), -1);
  EXPECT_EQ(compareBytesN("abcX", "abcY", 3), 0);
  EXPECT_EQ(compareBytesN("abcX", "abcY", 4), -1);
  EXPECT_EQ(compareBytesN("ab", "abc", 3), -1);  // stops at the shorter text
  EXPECT_EQ(compareBytesN("x", "y", 0), 0);
  EXPECT_EQ(collate("a", "a"), 0);
  EXPECT_EQ(collate("a", "b"), -1);
  EXPECT_EQ(collate("b", "a"), 1);
}

TEST_F(MbcsUtf8Test, RandomBytesStayInBounds) {
  checkRandomWalks(42, {'a',  ' ',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xC3,
                        0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xC8, 0xBA});
}

// --- C locale --------------------------------------------------------------------------

TEST_F(MbcsCLocaleTest, EveryByteIsOneCharacter) {
  EXPECT_TRUE(singleByteLocale());
  const auto buf = exactCopy("a\xC3\xA9\xE2\x82");
  const char* s = buf.get();
  EXPECT_EQ(charWidth(s + 1), 1);
  EXPECT_EQ(charWidth(s + 5), 0);
  EXPECT_EQ(walk(s).size(), 5u);
  EXPECT_EQ(bytesInChars(s, 5), 5u);
  EXPECT_EQ(bytesInChars(s, 3), 3u);
  EXPECT_EQ(bytesInChars(s, 99), 5u);
  EXPECT_EQ(prevChar(s, s + 5), s + 4);
  EXPECT_EQ(prevChar(s, s), s);
}

TEST_F(MbcsCLocaleTest, LowerCaseAndWhiteSpace) {
  char out[2] = {};
  EXPECT_EQ(toLowerChar("Q", out), 1);
  EXPECT_EQ(out[0], 'q');
  EXPECT_EQ(toLowerChar("\xC9", out), 1);
  EXPECT_EQ(out[0], '\xC9');
  for (const char c : std::string(" \t\n\v\f\r")) {
    EXPECT_TRUE(isSpace(c)) << static_cast<int>(c);
  }
  EXPECT_FALSE(isSpace('a'));
  EXPECT_FALSE(isSpace(0));
  EXPECT_FALSE(isSpace(-1));
  EXPECT_FALSE(isSpace(static_cast<signed char>('\xA0')));
  EXPECT_FALSE(isSpace(100000));
  EXPECT_EQ(collate("B", "a"), -1);  // byte order in the C locale
}

TEST_F(MbcsCLocaleTest, RandomBytesStayInBounds) {
  checkRandomWalks(7, {'a', 'Z', ' ', 0x80, 0xC3, 0xE2, 0xFF});
}

// --- Other multibyte locales --------------------------------------------------------

TEST_F(MbcsShiftJisTest, DoubleByteCharacters) {
  EXPECT_FALSE(singleByteLocale());
  // 0x82 0xA0 is HIRAGANA LETTER A; 0x41 is 'A'.
  const auto buf = exactCopy("\x82\xA0\x41\x82");
  const char* s = buf.get();
  EXPECT_EQ(charWidth(s), 2);
  EXPECT_EQ(charWidth(s + 3), 1);  // lead byte cut by the terminator
  EXPECT_EQ(walk(s), (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(bytesInChars(s, 3), 3u);
  EXPECT_EQ(prevChar(s, s + 3), s + 2);
  EXPECT_EQ(prevChar(s, s + 2), s);
  char out[4] = {};
  EXPECT_EQ(toLowerChar(s + 2, out), 1);
  EXPECT_EQ(out[0], 'a');
}

TEST_F(MbcsShiftJisTest, RandomBytesStayInBounds) {
  checkRandomWalks(
      99, {'a', 'A', 0x40, 0x7F, 0x80, 0x81, 0x82, 0x9F, 0xA0, 0xE0, 0xEF, 0xFC, 0xFD, 0xFF});
}

}  // namespace
