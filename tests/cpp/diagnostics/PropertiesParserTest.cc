/*
 * Tests a line-based key=value parser by collecting each reported pair into a vector. Every case
 * is fed twice, once whole and once one byte at a time, so the results must not depend on where
 * the input is split. The table covers the split at the first '=', comments, trimming, line
 * endings, zero and binary bytes, and the length cut. A UTF-8 fixture then checks that the cut
 * falls on a character boundary.
 */
#include "diagnostics/PropertiesParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LocaleFixture.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A null value text is turned into "" so that an empty value compares equal to the expected empty
// string.
Pairs parse(const std::string& text, std::size_t pieceSize = 0) {
  Pairs out;
  qel::PropertiesParser parser([&out](const MString& k, const MString& v) {
    out.emplace_back(k.cStr(), v.cStr() != nullptr ? v.cStr() : "");
  });
  // pieceSize 0 means a single feed of the whole text. For "a=1" the step is 4, so the loop runs
  // once with 3 bytes, and for empty text it never runs. With pieceSize 1 it feeds three 1-byte
  // pieces.
  const std::size_t step = pieceSize == 0 ? text.size() + 1 : pieceSize;
  for (std::size_t at = 0; at < text.size(); at += step) {
    parser.feed(text.data() + at, std::min(step, text.size() - at));
  }
  // Called after the last piece so that a final line with no newline is still reported, as the
  // "last line without newline" case expects.
  parser.finish();
  return out;
}

struct Case {
  const char* name;
  std::string text;
  Pairs want;
};

TEST(PropertiesParserTest, LineFormat) {
  const std::string longValue(600, 'v');
  // In the long-line case, the 511 kept bytes include "k=", which leaves 509 value bytes. The
  // "=tail" part and the rest of the 600 bytes are dropped.
  const Case cases[] = {
      {"first = splits", "KEY = some text = more\n", {{"KEY", "some text = more"}}},
      {"empty value", "KEY=\n", {{"KEY", ""}}},
      {"no equals ignored", "just words\n", {}},
      {"comments", "# a=b\n! c=d\n\n", {}},
      {"indented hash is a key", "  #k = v\n", {{"#k", "v"}}},
      {"trimmed both ends", " \t k \t=\t v w \t\n", {{"k", "v w"}}},
      {"empty key ignored", " = v\n", {}},
      {"crlf", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
      {"last line without newline", "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
      {"empty file", "", {}},
      {"zero byte ends the line", std::string("a=1\0junk\nb=2\n", 14), {{"a", "1"}, {"b", "2"}}},
      {"binary bytes kept", "k=\x01\xff\xfe\n", {{"k", "\x01\xff\xfe"}}},
      // A long line keeps its first 511 bytes; its tail never becomes a line.
      {"long line cut",
       "k=" + longValue + "=tail\nz=1\n",
       {{"k", longValue.substr(0, 509)}, {"z", "1"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.text), c.want) << c.name;
    // The byte-by-byte run forces every line, including the 600-byte one, to be assembled across
    // many feeds.
    EXPECT_EQ(parse(c.text, 1), c.want) << c.name << " (fed byte by byte)";
  }
}

class PropertiesParserUtf8 : public LocaleFixture {
 protected:
  // The boundary test depends on a UTF-8 locale, which is named here for the fixture.
  PropertiesParserUtf8() : LocaleFixture("C.UTF-8") {}
};

TEST_F(PropertiesParserUtf8, LongLineIsCutOnACharacterBoundary) {
  // 'k=' then 'é' (2 bytes) repeated: byte 511 falls inside a character.
  std::string value;
  while (value.size() < 600) value += "\xc3\xa9";
  const Pairs got = parse("k=" + value + "\n");
  ASSERT_EQ(got.size(), 1u);
  // "k=" takes 2 of the 511 bytes, leaving 509. That is an odd count of 2-byte characters, so the
  // half character is dropped, giving 508 bytes or 254 whole characters.
  EXPECT_EQ(got[0].second, value.substr(0, 508));
}

}  // namespace
