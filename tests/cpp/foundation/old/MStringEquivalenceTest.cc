// Temporary: the walking rewrite against the implementation it replaces.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "LocaleFixture.h"
#include "foundation/old/OldMString.h"
#include "qelLib/MString.h"
#include "support/RandomText.h"

namespace {

// Runs one fixed sequence of reads, edits and extractions on a string type and appends every
// result to one text, so a single comparison covers them all. Each number ends with a comma, and
// each string is shown as its text and capacity in brackets.
template <class S>
std::string runAll(const std::string& text, const std::string& pat, char c, int a, int b) {
  std::string out;
  // A null cStr() is written as "(null)" instead of being appended, since std::string append needs
  // a non-null pointer.
  const auto show = [&out](const S& s) {
    out += "[";
    out += s.cStr() == nullptr ? "(null)" : s.cStr();
    out += "|" + std::to_string(s.capacity()) + "]";
  };
  const auto num = [&out](long v) { out += std::to_string(v) + ","; };
  S s(text.c_str());
  num(s.length());
  num(s.byteLength());
  num(s.charAt(a));
  num(s.find(pat.c_str(), a));
  num(s.find(c, a));
  num(s.find(c, 0));
  {
    // Each mutator works on its own copy of s, so every edit starts from the same text.
    S t(s);
    num(t.removeAll(c));
    show(t);
  }
  {
    S t(s);
    num(t.replaceAll(c, '#'));
    show(t);
  }
  {
    S t(s);
    num(t.replaceAll(pat.c_str(), "<>"));
    show(t);
  }
  {
    S t(s);
    num(t.replaceAll(pat.c_str(), ""));
    show(t);
  }
  {
    S t(s);
    show(t.insert(a, pat.c_str()));
  }
  {
    S t(s);
    show(t.erase(a, b));
  }
  {
    S t(s);
    show(t.setCharAt('Z', a));
  }
  show(s.substring(a, b));
  show(s.substring(a, 0));
  show(s.left(b));
  show(s.right(b));
  {
    S t(s);
    show(t.trimLeft());
  }
  {
    S t(s);
    show(t.trimRight());
  }
  {
    S t(s);
    show(t.reverse());
  }
  {
    S t(s);
    show(t.toLower());
  }
  return out;
}

// Builds 1500 random cases from the seed, and a mismatch names the seed and round so the case can
// be rebuilt.
void compareOnRandomTexts(unsigned seed) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 1500; ++round) {
    std::string text = qel::testing::randomText(rng, rng() % 120);
    // A third of the texts get leading and trailing whitespace for the trim operations to remove.
    if (rng() % 3 == 0) text = "  \t" + text + " \r\n ";
    const std::size_t from = text.empty() ? 0 : rng() % text.size();
    const std::string pat =
        text.empty() ? "a"
                     : text.substr(from, 1 + rng() % std::min<std::size_t>(6, text.size() - from));
    const char cs[] = {'a', ' ', '%', '\x82', '\xE2', 'z'};
    const char c = text.empty() || rng() % 2 ? cs[rng() % 6] : text[rng() % text.size()];
    // Positions run from -3 to 126, which covers negative indices and indices past the end of most
    // texts.
    const int a = static_cast<int>(rng() % 130) - 3;
    const int b = static_cast<int>(rng() % 130) - 3;
    ASSERT_EQ(runAll<MString>(text, pat, c, a, b), runAll<OldMString>(text, pat, c, a, b))
        << seed << "/" << round;
  }
}

class EquivalenceUtf8 : public LocaleFixture {
 protected:
  EquivalenceUtf8() : LocaleFixture("C.UTF-8") {}
};
class EquivalenceC : public LocaleFixture {
 protected:
  EquivalenceC() : LocaleFixture("C") {}
};
class EquivalenceSjis : public LocaleFixture {
 protected:
  EquivalenceSjis() : LocaleFixture("ja_JP.SJIS") {}
};

TEST_F(EquivalenceUtf8, SameResults) {
  for (unsigned seed = 1; seed <= 4; ++seed) compareOnRandomTexts(seed);
}
TEST_F(EquivalenceC, SameResults) { compareOnRandomTexts(9); }
TEST_F(EquivalenceSjis, SameResults) { compareOnRandomTexts(13); }

}  // namespace
