/*
 * Checks that byte text decodes to UTF-16 exactly as the JDK's UTF-8 decoder does. It covers
 * utf8ToUtf16 against a fixed table of cases, a seeded random property test for well-formed and
 * stable output, and systemTextToUtf16 under the UTF-8, C and Shift-JIS locales through
 * LocaleFixture subclasses. Every decode goes through decode(), so each run works on a buffer
 * sized to the bytes alone.
 */
#include "binding/SystemText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LocaleFixture.h"

namespace qel {
namespace {

// The replacement character; every expected output below marks rejected bytes with it.
const std::u16string kFffd = u"\uFFFD";

// Concatenates n replacement characters, so repl(0) is empty. The overlong NUL case expects
// repl(2), one per rejected byte.
std::u16string repl(int n) {
  std::u16string out;
  for (int i = 0; i < n; ++i) out += kFffd;
  return out;
}

// Decodes from a heap block of exactly the text's bytes, with no
// terminator, so that AddressSanitizer catches a read past the end.
std::u16string decode(std::u16string (*fn)(const char*, std::size_t), const std::string& s) {
  // An empty vector's data() may be null with size zero, so the decoders must accept that pair for
  // empty input.
  const std::vector<char> exact(s.begin(), s.end());
  return fn(exact.data(), exact.size());
}

// The label is streamed after a failed expectation so that the failing entry can be found in the
// table.
struct Case {
  const char* what;
  std::string bytes;
  std::u16string text;
};

// What the JDK's UTF-8 decoder gives for the same bytes (new String(bytes,
// UTF_8), and so System.getenv in a UTF-8 locale).
const Case kUtf8Cases[] = {
    {"ASCII", "plain ~", u"plain ~"},
    {"two-byte forms",
     "Gr\xC3\xBC\xC3\x9F"
     "e",
     u"Gr\u00FC\u00DFe"},
    {"zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"overlong NUL", "a\xC0\x80z", u"a" + repl(2) + u"z"},
    {"overlong two-byte", "\xC1\xBF", repl(2)},
    {"overlong three-byte", "\xE0\x80\xAF", repl(3)},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF", repl(4)},
    {"encoded high surrogate", "\xED\xA0\x80", kFffd},
    {"encoded low surrogate", "\xED\xBF\xBF", kFffd},
    {"surrogate pair as modified UTF-8", "\xED\xA0\xBD\xED\xB8\x80", repl(2)},
    {"last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
    {"first after the surrogates", "\xEE\x80\x80", u"\uE000"},
    {"four-byte form", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", repl(4)},
    {"five-byte lead", "\xF8\x88\x80\x80\x80", repl(5)},
    {"stray continuation", "\x80x", kFffd + u"x"},
    {"bad byte", "ok\xFF", u"ok" + kFffd},
    {"two-byte cut at the end", "a\xC3", u"a" + kFffd},
    {"three-byte cut at the end", "\xE2\x82", kFffd},
    {"three-byte cut before ASCII", "\xE2\x82x", kFffd + u"x"},
    {"surrogate prefix cut", "\xED\xA0", kFffd},
    {"four-byte cut at the end", "\xF0\x9F\x98", kFffd},
    {"four-byte cut before ASCII", "\xF0\x9Fx", kFffd + u"x"},
    {"four-byte cut by a lead", "\xF0\x9F\xE2\x82\xAC", kFffd + u"\u20AC"},
    {"lead that fits no first trail", "\xF0\xEE", repl(2)},
};

// Runs every table case through the plain UTF-8 decoder, independent of the process locale.
TEST(SystemTextTest, Utf8IsDecodedStrictlyAsTheJdkDoes) {
  for (const Case& c : kUtf8Cases) {
    EXPECT_EQ(decode(utf8ToUtf16, c.bytes), c.text) << c.what;
  }
}

TEST(SystemTextTest, DecodedTextIsWellFormedUtf16AndStable) {
  // No lone surrogate ever comes out, nothing grows beyond one unit per
  // byte, and decoding the output's UTF-8 form gives the output again.
  std::mt19937 rng(4242);
  // Random strings are drawn only from this pool, and the fixed seed makes every run see the same
  // 3000 strings.
  const unsigned char pool[] = {0x00, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  for (int round = 0; round < 3000; ++round) {
    // The length is 0 to 15, so the empty string is among the inputs.
    std::string bytes(rng() % 16, '\0');
    for (char& c : bytes) c = static_cast<char>(pool[rng() % sizeof pool]);
    const std::u16string text = decode(utf8ToUtf16, bytes);
    // A four-byte form gives two units and every other accepted or rejected byte gives at most
    // one, so the output never has more units than the input has bytes.
    ASSERT_LE(text.size(), bytes.size());
    std::string again;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char32_t cp = text[i];
      // A high surrogate must be followed by a low one; the pair is folded into a code point. For
      // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        ASSERT_TRUE(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF);
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
      } else {
        // Reaching a low surrogate here means no high surrogate came before it, so it would be a
        // lone one.
        ASSERT_FALSE(cp >= 0xDC00 && cp <= 0xDFFF) << round;
      }
      // Re-encodes each code point as shortest-form UTF-8. For example, U+20AC gives 0xE0|0x2 =
      // E2, 0x80|0x02 = 82 and 0x80|0x2C = AC. U+FFFD re-encodes to three bytes that decode back
      // to itself.
      if (cp < 0x80) {
        again += static_cast<char>(cp);
      } else if (cp < 0x800) {
        again += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
      } else if (cp < 0x10000) {
        again +=
            {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
             static_cast<char>(0x80 | (cp & 0x3F))};
      } else {
        again +=
            {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
             static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
      }
    }
    // Decoding the re-encoded text must give the same units, so the decoder's output is a fixed
    // point.
    ASSERT_EQ(decode(utf8ToUtf16, again), text) << round;
  }
}

// The three fixtures differ only in the locale name they hand to LocaleFixture.
class SystemTextUtf8Test : public LocaleFixture {
 protected:
  SystemTextUtf8Test() : LocaleFixture("C.UTF-8") {}
};

class SystemTextCLocaleTest : public LocaleFixture {
 protected:
  SystemTextCLocaleTest() : LocaleFixture("C") {}
};

// Present only where the build compiled it (tests/make-sjis-locale.sh).
class SystemTextShiftJisTest : public LocaleFixture {
 protected:
  SystemTextShiftJisTest() : LocaleFixture("ja_JP.SJIS") {}
};

// Under a UTF-8 locale, the system decoder must give exactly what the strict table expects.
TEST_F(SystemTextUtf8Test, UsesTheStrictUtf8Decoder) {
  for (const Case& c : kUtf8Cases) {
    EXPECT_EQ(decode(systemTextToUtf16, c.bytes), c.text) << c.what;
  }
}

// In the C locale, each byte above ASCII gives its own replacement; a two-byte UTF-8 form becomes
// repl(2) rather than one character.
TEST_F(SystemTextCLocaleTest, BytesOutsideTheCodeSetBecomeReplacements) {
  const Case cases[] = {
      {"ASCII", "plain ~", u"plain ~"},
      {"zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"Latin-1 byte", "caf\xE9", u"caf" + kFffd},
      {"overlong NUL", "\xC0\x80", repl(2)},
      {"UTF-8 form", "\xC3\xBC", repl(2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(systemTextToUtf16, c.bytes), c.text) << c.what;
  }
}

// A valid lead and trail pair gives one unit. A lead byte with no usable trail gives one
// replacement, and a following zero byte is kept as U+0000. The overlong NUL yields a half-width
// katakana for C0 and a replacement for 80.
TEST_F(SystemTextShiftJisTest, DoubleByteCharactersAreConverted) {
  const Case cases[] = {
      {"hiragana", "\x82\xA0\x82\xA2", u"\u3042\u3044"},
      {"half-width katakana", "\xB1", u"\uFF71"},
      {"mixed with ASCII",
       "a\x93\xFA"
       "b",
       u"a\u65E5b"},
      {"lead byte cut at the end", "a\x82", u"a" + kFffd},
      {"lead byte before a zero byte", std::string("\x82\0", 2), kFffd + std::u16string(1, 0)},
      {"encoded surrogate", "\xED\xA0\x80", repl(3)},
      {"overlong NUL", "\xC0\x80", u"\uFF80" + kFffd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(systemTextToUtf16, c.bytes), c.text) << c.what;
  }
}

}  // namespace
}  // namespace qel
