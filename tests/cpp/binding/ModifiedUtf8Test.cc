#include "binding/ModifiedUtf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qel {
namespace {

bool valid(const std::string& s) { return isModifiedUtf8(s.data(), s.size()); }

TEST(ModifiedUtf8Test, AcceptsWhatTheJvmProduces) {
  EXPECT_TRUE(valid(""));
  EXPECT_TRUE(valid("plain ASCII ~\\^"));
  EXPECT_TRUE(
      valid("Gr\xC3\xBC\xC3\x9F"
            "e"));                                 // two-byte forms
  EXPECT_TRUE(valid("\xE2\x82\xAC"));              // U+20AC
  EXPECT_TRUE(valid("\xED\xA0\xBD\xED\xB8\x80"));  // U+1F600 as surrogates
  EXPECT_TRUE(valid(std::string("\xC0\x80", 2)));  // encoded NUL
}

TEST(ModifiedUtf8Test, RejectsWhatTheJvmDoesNotAccept) {
  EXPECT_FALSE(valid(std::string("a\0b", 3)));  // raw zero byte
  EXPECT_FALSE(valid("\xF0\x9F\x98\x80"));      // standard 4-byte form
  EXPECT_FALSE(valid("\x80"));                  // stray continuation
  EXPECT_FALSE(valid("\xC3"));                  // truncated
  EXPECT_FALSE(valid("\xE2\x82"));              // truncated
  EXPECT_FALSE(valid("\xC1\xBF"));              // overlong
  EXPECT_FALSE(valid("\xE0\x80\xAF"));          // overlong
  EXPECT_FALSE(valid("\xFF"));
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

std::string encode(const std::u16string& s) {
  std::string out(3 * s.size(), '\0');
  out.resize(utf16ToModifiedUtf8(s.data(), s.size(), out.data()));
  return out;
}

TEST(ModifiedUtf8Test, Utf16EncodingMatchesWhatJniGives) {
  EXPECT_EQ(encode(u""), "");
  EXPECT_EQ(encode(u"abc ~"), "abc ~");
  EXPECT_EQ(encode(std::u16string(u"a\0b", 3)), std::string("a\xC0\x80"
                                                            "b",
                                                            4));
  EXPECT_EQ(encode(u"\u00FC\u07FF\u0800\u20AC\uFFFF"),
            "\xC3\xBC\xDF\xBF\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF");
  // Supplementary characters and lone surrogates: each unit on its own.
  EXPECT_EQ(encode(u"\U0001F600"), "\xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(encode(std::u16string(1, char16_t{0xDC00})), "\xED\xB0\x80");
  // Whatever it encodes is valid modified UTF-8.
  std::u16string all;
  for (char32_t c = 1; c < 0x10000; c += 7) all.push_back(static_cast<char16_t>(c));
  const std::string out = encode(all);
  EXPECT_TRUE(isModifiedUtf8(out.data(), out.size()));
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// Unit-by-unit reference of the modified UTF-8 form.
std::string reference(const std::u16string& s) {
  std::string out;
  for (char16_t u : s) {
    const unsigned c = u;
    if (c != 0 && c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

TEST(ModifiedUtf8Test, BlockwiseAsciiPathMatchesTheReferenceAtEveryBoundary) {
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    // Mostly ASCII with rare other units, so blocks of 16 start and break
    // at every offset.
    std::u16string s(rng() % 80, u'a');
    for (char16_t& u : s) {
      const unsigned r = rng() % 40;
      u = r == 0   ? char16_t{0}
          : r == 1 ? char16_t(0x80 + rng() % 0xFF00)
                   : char16_t(1 + rng() % 0x7F);
    }
    ASSERT_EQ(encode(s), reference(s)) << round;
  }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

TEST(ModifiedUtf8Test, EveryUnitClassIsFoundAtEveryPlaceOfABlock) {
  // The block test saturates units to bytes: the units that saturate to a
  // byte inside 1..0x7F or that border the ASCII range must not pass as
  // ASCII, wherever they sit in a block of 16 and however the block lines up.
  const char16_t edges[] = {0x0000, 0x007F, 0x0080, 0x00FF, 0x0100, 0x017F, 0x07FF,
                            0x0800, 0x7F7F, 0x7FFF, 0x8000, 0x807F, 0xD800, 0xFFFF};
  for (char16_t edge : edges) {
    for (std::size_t length : {15u, 16u, 17u, 33u, 48u}) {
      for (std::size_t at = 0; at < length; ++at) {
        std::u16string s(length, u'q');
        s[at] = edge;
        ASSERT_EQ(encode(s), reference(s)) << std::hex << unsigned{edge} << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace qel
