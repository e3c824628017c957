#include "qelLib/MString.h"

#include <gtest/gtest.h>

#include "LocaleFixture.h"
#include "platform/CharScan.h"
#include "support/RandomText.h"

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// --- Allocation failure injection -----------------------------------------------
//
// MString takes its blocks from array new. While armed on the current thread,
// the replacement below fails after a given number of array allocations; it is
// otherwise a plain forward to scalar new, for every test in the binary.
namespace {
thread_local int gArrayAllocsLeft = -1;  // -1: never fail
thread_local int gArrayAllocs = 0;       // array allocations made on this thread
}  // namespace

void* operator new[](std::size_t n) {
  ++gArrayAllocs;
  if (gArrayAllocsLeft == 0) {
    throw std::bad_alloc();
  }
  if (gArrayAllocsLeft > 0) {
    --gArrayAllocsLeft;
  }
  return ::operator new(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new[](n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace {

// Lets `allowed` array allocations through on this thread, then fails.
class FailArrayAllocsAfter {
 public:
  explicit FailArrayAllocsAfter(int allowed) { gArrayAllocsLeft = allowed; }
  ~FailArrayAllocsAfter() { gArrayAllocsLeft = -1; }
  FailArrayAllocsAfter(const FailArrayAllocsAfter&) = delete;
  FailArrayAllocsAfter& operator=(const FailArrayAllocsAfter&) = delete;
};

std::string text(const MString& s) { return s.cStr() == nullptr ? "<no block>" : s.cStr(); }

class MStringTest : public LocaleFixture {
 protected:
  MStringTest() : LocaleFixture("C") {}
};

class MStringUtf8Test : public LocaleFixture {
 protected:
  MStringUtf8Test() : LocaleFixture("C.UTF-8") {}
};

// Present only where the build made it (tests/make-sjis-locale.sh); run by
// the cpp.locale.shift-jis test with LOCPATH set.
class MStringShiftJisTest : public LocaleFixture {
 protected:
  MStringShiftJisTest() : LocaleFixture("ja_JP.SJIS") {}
};

// --- Construction and the missing block ----------------------------------------------

TEST_F(MStringTest, ConstructionGivesTextAndExactCapacity) {
  MString empty;
  EXPECT_EQ(empty.length(), 0);
  EXPECT_EQ(empty.isEmpty(), 1);
  ASSERT_NE(empty.cStr(), nullptr);
  EXPECT_STREQ(empty.cStr(), "");
  EXPECT_EQ(empty.capacity(), 0);

  MString fromNull(static_cast<const char*>(nullptr));
  ASSERT_NE(fromNull.cStr(), nullptr);
  EXPECT_STREQ(fromNull.cStr(), "");
  EXPECT_EQ(fromNull.capacity(), 0);

  MString abc("abc");
  EXPECT_EQ(text(abc), "abc");
  EXPECT_EQ(abc.capacity(), 3);
  EXPECT_EQ(abc.isEmpty(), 0);

  MString big("xy");
  big.reserve(40);
  MString copy(big);  // a copy is sized by the text, not by the source's block
  EXPECT_EQ(text(copy), "xy");
  EXPECT_EQ(copy.capacity(), 2);
  EXPECT_NE(copy.cStr(), big.cStr());

  MString fill('z', 4);
  EXPECT_EQ(text(fill), "zzzz");
  EXPECT_EQ(fill.capacity(), 4);
  EXPECT_EQ(text(MString('z', 0)), "");
  EXPECT_EQ(text(MString('z', -3)), "");
  EXPECT_EQ(MString('\0', 5).capacity(), 0);
}

TEST_F(MStringTest, MissingBlockActsAsEmptyText) {
  MString s("");
  s.compact();
  EXPECT_EQ(s.cStr(), nullptr);
  EXPECT_EQ(s.capacity(), 0);
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(s.byteLength(), 0);
  EXPECT_EQ(s.isEmpty(), 1);
  EXPECT_EQ(s.charAt(0), '\0');
  EXPECT_EQ(s.hashValue(), 0);
  EXPECT_EQ(s.compare(""), -2);
  EXPECT_EQ(s.compareNoCase(""), 0);
  EXPECT_EQ(s == "", 0);
  MString other;
  other.compact();
  EXPECT_EQ(s == other, 0);  // two missing blocks are not equal either
  EXPECT_EQ(s.find("", 0), -1);
  EXPECT_EQ(s.find('a', 0), -1);
  s.clear().trimLeft().trimRight().toLower().erase(-1, 3);
  EXPECT_EQ(s.cStr(), nullptr);
  EXPECT_EQ(text(s.substring(0, 1)), "");
  EXPECT_EQ(text(MString(s)), "");
  std::ostringstream os;
  os << s << "|";
  EXPECT_EQ(os.str(), "|");

  EXPECT_EQ(text(s.append("x")), "x");  // the next append allocates
  s.clear().compact();
  ASSERT_EQ(s.cStr(), nullptr);
  EXPECT_EQ(text(s.insert(0, "ab")), "ab");
  s.clear().compact();
  s.reserve(0);
  ASSERT_NE(s.cStr(), nullptr);
  EXPECT_STREQ(s.cStr(), "");
  s.compact();
  s = static_cast<const char*>(nullptr);
  ASSERT_NE(s.cStr(), nullptr);
  EXPECT_STREQ(s.cStr(), "");
}

TEST_F(MStringTest, NullPlainStringsAreEmptyOrIgnored) {
  MString s("abc");
  s.append(static_cast<const char*>(nullptr));
  s.prepend(static_cast<const char*>(nullptr));
  s.insert(1, static_cast<const char*>(nullptr));
  EXPECT_EQ(text(s), "abc");
  EXPECT_EQ(s.find(static_cast<const char*>(nullptr), 0), -1);
  EXPECT_EQ(s.compare(nullptr), -2);
  EXPECT_EQ(s.compareNoCase(nullptr), 1);
  EXPECT_EQ(s == static_cast<const char*>(nullptr), 0);
  EXPECT_EQ(s != static_cast<const char*>(nullptr), 1);
  EXPECT_EQ(MString::byteLength(nullptr), 0);
  EXPECT_EQ(s.replaceAll(nullptr, "x"), 0);
  EXPECT_EQ(text(s), "abc");
  EXPECT_EQ(s.replaceAll("b", nullptr), 1);  // a null replacement removes
  EXPECT_EQ(text(s), "ac");

  s = static_cast<const char*>(nullptr);  // emptied, block kept
  EXPECT_EQ(text(s), "");
  EXPECT_EQ(s.capacity(), 3);
}

// --- Capacity rules ---------------------------------------------------------------

TEST_F(MStringTest, AssignmentKeepsALargeEnoughNonEmptyBlock) {
  MString s("abcdef");
  s = "xy";
  EXPECT_EQ(text(s), "xy");
  EXPECT_EQ(s.capacity(), 6);
  s = "0123456789";
  EXPECT_EQ(text(s), "0123456789");
  EXPECT_EQ(s.capacity(), 10);
  s = MString("q");
  EXPECT_EQ(s.capacity(), 10);

  MString empty;  // capacity 0: always a new exact block
  empty = "";
  EXPECT_EQ(empty.capacity(), 0);
  empty = "abc";
  EXPECT_EQ(empty.capacity(), 3);

  const MString& same = s;
  s = same;  // self-assignment keeps the text
  EXPECT_EQ(text(s), "q");
  MString t("hello world");
  t = t.cStr() + 6;  // source inside the block
  EXPECT_EQ(text(t), "world");
}

TEST_F(MStringTest, ReserveCompactAndClear) {
  MString s("abc");
  s.reserve(10);
  EXPECT_EQ(s.capacity(), 10);
  EXPECT_EQ(text(s), "abc");
  s.reserve(4);  // never shrinks
  EXPECT_EQ(s.capacity(), 10);
  s.clear();
  EXPECT_EQ(text(s), "");
  EXPECT_EQ(s.capacity(), 10);
  s = "abcd";
  s.compact();
  EXPECT_EQ(s.capacity(), 4);
  EXPECT_EQ(text(s), "abcd");

  MString e;
  e.reserve(5).compact();
  EXPECT_EQ(e.cStr(), nullptr);
  e.append('x');
  EXPECT_EQ(text(e), "x");
  EXPECT_EQ(e.capacity(), 1);
}

TEST_F(MStringTest, AppendGrowsExactly) {
  MString s("ab");
  s.append("cde");
  EXPECT_EQ(text(s), "abcde");
  EXPECT_EQ(s.capacity(), 5);
  s.append('f');
  EXPECT_EQ(s.capacity(), 6);
  s.append('\0');  // a NUL character has no width
  EXPECT_EQ(text(s), "abcdef");
  EXPECT_EQ(s.capacity(), 6);
  s.reserve(20);
  s += "gh";
  s += 'i';
  EXPECT_EQ(text(s), "abcdefghi");
  EXPECT_EQ(s.capacity(), 20);
  s.append(s.cStr());  // appending itself, within the block
  EXPECT_EQ(text(s), "abcdefghiabcdefghi");
  s.append(s.cStr() + 9);  // and with growth
  EXPECT_EQ(text(s), "abcdefghiabcdefghiabcdefghi");
  EXPECT_EQ(s.capacity(), 27);
}

TEST_F(MStringTest, PrependFollowsTheAssignmentRule) {
  MString s("cd");
  s.prepend("ab");
  EXPECT_EQ(text(s), "abcd");
  EXPECT_EQ(s.capacity(), 4);
  s.reserve(10).prepend('x');
  EXPECT_EQ(text(s), "xabcd");
  EXPECT_EQ(s.capacity(), 10);
  s.prepend(s.cStr() + 3);
  EXPECT_EQ(text(s), "cdxabcd");
}

TEST_F(MStringTest, InsertInTheMiddleGrowsByTheInsertedLength) {
  MString s("abcdef");  // capacity 6 < 2 + 2 * 6: grows to 6 + 2
  s.insert(3, "xy");
  EXPECT_EQ(text(s), "abcxydef");
  EXPECT_EQ(s.capacity(), 8);

  MString roomy("abcdef");
  roomy.reserve(14);  // 14 >= 2 + 12: kept
  roomy.insert(3, "xy");
  EXPECT_EQ(text(roomy), "abcxydef");
  EXPECT_EQ(roomy.capacity(), 14);

  MString c("abc");
  c.insert(1, 'x');
  EXPECT_EQ(text(c), "axbc");
  EXPECT_EQ(c.capacity(), 4);

  MString self("abcd");
  self.insert(2, self.cStr());
  EXPECT_EQ(text(self), "ababcdcd");
}

TEST_F(MStringTest, ToLowerDoublesTheCapacity) {
  MString s("XYZ-def");
  s.toLower();
  EXPECT_EQ(text(s), "xyz-def");
  EXPECT_EQ(s.capacity(), 14);
  EXPECT_EQ(s.charAt(2), 'z');
  EXPECT_EQ(s.length(), 7);
  s.reserve(40).toLower();
  EXPECT_EQ(s.capacity(), 40);
  MString e;
  e.toLower();
  EXPECT_EQ(e.capacity(), 0);
  MString high("A\xC9Z");  // bytes above 0x7F pass through in the C locale
  high.toLower();
  EXPECT_EQ(text(high), "a\xC9z");
}

TEST_F(MStringTest, SetCharAtCapacityFollowsEraseThenInsert) {
  MString s("abc");
  s.setCharAt('x', 0);  // prepend: block kept
  EXPECT_EQ(text(s), "xbc");
  EXPECT_EQ(s.capacity(), 3);
  s.setCharAt('y', 2);  // append: block kept
  EXPECT_EQ(text(s), "xby");
  EXPECT_EQ(s.capacity(), 3);
  s.setCharAt('z', 1);  // middle: 3 < 1 + 2 * 2, grows by one
  EXPECT_EQ(text(s), "xzy");
  EXPECT_EQ(s.capacity(), 4);
  s.setCharAt('q', 3).setCharAt('q', -1);
  EXPECT_EQ(text(s), "xzy");
  s.setCharAt('\0', 1);  // a NUL character removes the one it replaces
  EXPECT_EQ(text(s), "xy");
}

// --- Access -------------------------------------------------------------------------

TEST_F(MStringTest, CharAtOutOfRangeIsNul) {
  MString s("abc");
  EXPECT_EQ(s.charAt(0), 'a');
  EXPECT_EQ(s[2], 'c');
  EXPECT_EQ(s.charAt(3), '\0');
  EXPECT_EQ(s.charAt(-1), '\0');
  EXPECT_EQ(MString().charAt(0), '\0');
}

TEST_F(MStringTest, HashValues) {
  EXPECT_EQ(MString().hashValue(), 0);
  EXPECT_EQ(MString("a").hashValue(), 97);
  EXPECT_EQ(MString("ab").hashValue(), 24930);
  EXPECT_EQ(MString("hello").hashValue(), 1702403183);  // passes the modulus
  EXPECT_EQ(MString("The quick brown fox").hashValue(), 1435760248);
  // High bytes enter sign-extended; the top bit is cleared.
  EXPECT_EQ(MString("\xFF").hashValue(), 0x7FFFFFFF);
  EXPECT_EQ(MString("a\xFF").hashValue(), 97 * 256 - 1);
}

// --- Positional editing ---------------------------------------------------------------

TEST_F(MStringTest, SubstringLeftRightBoundaries) {
  const MString s("abcdef");
  EXPECT_EQ(text(s.substring(2, 0)), "cdef");
  EXPECT_EQ(text(s.substring(2, 3)), "cde");
  EXPECT_EQ(text(s.substring(2, 4)), "cdef");
  EXPECT_EQ(text(s.substring(2, 10)), "cdef");
  EXPECT_EQ(text(s.substring(0, 6)), "abcdef");
  EXPECT_EQ(text(s.substring(5, 1)), "f");
  EXPECT_EQ(text(s.substring(6, 1)), "");
  EXPECT_EQ(text(s.substring(-1, 2)), "");
  EXPECT_EQ(text(s.substring(1, -1)), "");
  EXPECT_EQ(text(MString().substring(0, 0)), "");
  // The working copy is sized for 2 x count; count 0 copies exactly.
  EXPECT_EQ(s.substring(2, 3).capacity(), 6);
  EXPECT_EQ(s.substring(2, 0).capacity(), 4);
  EXPECT_EQ(text(s), "abcdef");

  const MString abc("abc");
  EXPECT_EQ(text(abc.left(0)), "");
  EXPECT_EQ(text(abc.right(0)), "");
  EXPECT_EQ(text(abc.left(2)), "ab");
  EXPECT_EQ(text(abc.right(2)), "bc");
  EXPECT_EQ(text(abc.left(10)), "abc");
  EXPECT_EQ(text(abc.right(10)), "abc");
  EXPECT_EQ(text(abc.left(-1)), "");
  EXPECT_EQ(text(abc.right(-1)), "");
}

TEST_F(MStringTest, EraseBoundaries) {
  auto erased = [](int start, int count) {
    MString s("abcdef");
    s.erase(start, count);
    EXPECT_EQ(s.capacity(), 6);
    return text(s);
  };
  EXPECT_EQ(erased(1, 2), "adef");
  EXPECT_EQ(erased(4, 10), "abcd");
  EXPECT_EQ(erased(4, 2), "abcd");
  EXPECT_EQ(erased(0, 6), "");
  EXPECT_EQ(erased(0, 1), "bcdef");
  EXPECT_EQ(erased(6, 1), "abcdef");
  EXPECT_EQ(erased(2, 0), "abcdef");
  EXPECT_EQ(erased(2, -1), "abcdef");  // a negative count removes nothing
  EXPECT_EQ(erased(-2, 3), "bcdef");   // a negative start clips at the front
  EXPECT_EQ(erased(-5, 2), "abcdef");
  EXPECT_EQ(erased(1, 2147483647), "a");
}

TEST_F(MStringTest, InsertBoundaries) {
  auto inserted = [](int pos, const char* s) {
    MString t("abc");
    t.insert(pos, s);
    return text(t);
  };
  EXPECT_EQ(inserted(0, "x"), "xabc");
  EXPECT_EQ(inserted(1, "x"), "axbc");
  EXPECT_EQ(inserted(2, "x"), "abxc");
  EXPECT_EQ(inserted(3, "x"), "abcx");
  EXPECT_EQ(inserted(99, "x"), "abcx");
  EXPECT_EQ(inserted(-1, "x"), "abc");
  EXPECT_EQ(inserted(1, nullptr), "abc");
  EXPECT_EQ(inserted(1, ""), "abc");
  MString t("abc");
  t.insert(-1, 'x').insert(3, 'y').insert(0, 'z');
  EXPECT_EQ(text(t), "zabcy");
}

// --- Search and replacement ------------------------------------------------------------

TEST_F(MStringTest, FindBoundaries) {
  const MString s("abcdef");
  EXPECT_EQ(s.find("", 3), 3);
  EXPECT_EQ(s.find("", 6), -1);
  EXPECT_EQ(s.find("ef", 0), 4);
  EXPECT_EQ(s.find("ef", 4), 4);
  EXPECT_EQ(s.find("ef", 5), -1);
  EXPECT_EQ(s.find("f", 5), 5);
  EXPECT_EQ(s.find("efg", 0), -1);  // a match may not run past the end
  EXPECT_EQ(s.find("x", 0), -1);
  EXPECT_EQ(s.find("a", 6), -1);
  EXPECT_EQ(s.find("a", -4), 0);  // a negative start searches from the front
  EXPECT_EQ(s.find('d', 0), 3);
  EXPECT_EQ(s.find('d', 4), -1);
  EXPECT_EQ(s.find('\0', 0), -1);
  EXPECT_EQ(s.find('a', 100), -1);
  EXPECT_EQ(MString("aXa").find('a', 1), 2);
}

TEST_F(MStringTest, ReplaceAllStrings) {
  MString m("a%1b%1");
  EXPECT_EQ(m.replaceAll("%1", "v%1"), 2);  // inserted text is not searched again
  EXPECT_EQ(text(m), "av%1bv%1");

  MString longer("%1 and %1");
  EXPECT_EQ(longer.replaceAll("%1", "a rather long value"), 2);
  EXPECT_EQ(text(longer), "a rather long value and a rather long value");

  MString shorter("xxABxxABxx");
  EXPECT_EQ(shorter.replaceAll("xx", "-"), 3);
  EXPECT_EQ(text(shorter), "-AB-AB-");

  MString adjacent("aaaa");
  EXPECT_EQ(adjacent.replaceAll("a", ""), 4);
  EXPECT_EQ(text(adjacent), "");

  MString same("abab");
  EXPECT_EQ(same.replaceAll("ab", "ab"), 0);
  EXPECT_EQ(same.replaceAll("", "x"), 0);  // an empty search text matches nothing
  EXPECT_EQ(same.replaceAll("zz", "y"), 0);
  EXPECT_EQ(text(same), "abab");

  MString alias("abcabc");  // search and replacement texts inside the block
  EXPECT_EQ(alias.replaceAll(alias.cStr() + 3, alias.cStr() + 4), 2);
  EXPECT_EQ(text(alias), "bcbc");
}

// Occurrences that overlap are replaced leftmost first, each scan going on
// after the last replacement; reversal of texts not a multiple of its
// eight-byte steps.
TEST_F(MStringTest, OverlapsAndOddLengths) {
  struct Case {
    const char *text, *from, *to, *want;
    int count;
  };
  const Case cases[] = {{"aaaaa", "aa", "b", "bba", 2},
                        {"abababa", "aba", "x", "xbx", 2},
                        {"aaa", "aa", "xyz", "xyza", 1},
                        {"aab%aab%aab", "aab", "", "%%", 3}};
  for (const Case& c : cases) {
    MString m(c.text);
    EXPECT_EQ(m.replaceAll(c.from, c.to), c.count) << c.text << " " << c.from;
    EXPECT_EQ(text(m), c.want) << c.text << " " << c.from;
  }
  for (const char* t : {"0123456789abcdefg", "0123456789abcdefghijklmnopqrstuvw"}) {
    std::string want(t);
    std::reverse(want.begin(), want.end());
    MString r(t);
    EXPECT_EQ(text(r.reverse()), want);
  }
}

TEST_F(MStringTest, ReplaceAndRemoveCharacters) {
  MString s("banana");
  EXPECT_EQ(s.replaceAll('a', 'a'), 0);
  EXPECT_EQ(s.replaceAll('a', 'o'), 3);
  EXPECT_EQ(text(s), "bonono");
  EXPECT_EQ(s.replaceAll('x', 'y'), 0);
  EXPECT_EQ(s.replaceAll('o', '\0'), 3);  // replacing by NUL removes
  EXPECT_EQ(text(s), "bnn");

  MString h("hello");
  EXPECT_EQ(h.removeAll('l'), 2);
  EXPECT_EQ(text(h), "heo");
  EXPECT_EQ(h.removeAll('z'), 0);
  EXPECT_EQ(h.removeAll('\0'), 0);
  EXPECT_EQ(text(h), "heo");
}

// --- Trims, reversal, comparison, operators -------------------------------------------

TEST_F(MStringTest, Trims) {
  MString a(" \t\r\nabc ");
  EXPECT_EQ(text(a.trimLeft()), "abc ");
  MString b(" abc \r\n");
  EXPECT_EQ(text(b.trimRight()), " abc");
  MString spaces("   ");
  EXPECT_EQ(text(spaces.trimLeft()), "");
  spaces = "   ";
  EXPECT_EQ(text(spaces.trimRight()), "");
  MString v("\v\fx\v\f");
  EXPECT_EQ(text(v.trimLeft().trimRight()), "x");
  MString one("a");
  EXPECT_EQ(text(one.trimRight()), "a");
  MString high("\xA0x\xA0");  // bytes above 0x7F are never white space
  EXPECT_EQ(text(high.trimLeft().trimRight()), "\xA0x\xA0");
  MString e;
  EXPECT_EQ(text(e.trimLeft().trimRight()), "");
  EXPECT_EQ(a.capacity(), 8);  // trimming keeps the block
}

TEST_F(MStringTest, Reverse) {
  MString s("abcde");
  EXPECT_EQ(text(s.reverse()), "edcba");
  EXPECT_EQ(s.capacity(), 5);
  MString one("x");
  EXPECT_EQ(text(one.reverse()), "x");
  MString e;
  EXPECT_EQ(text(e.reverse()), "");
}

TEST_F(MStringTest, CompareAndEquality) {
  const MString s("abc");
  EXPECT_EQ(s.compare("abc"), 0);
  EXPECT_EQ(s.compare("abd"), -1);
  EXPECT_EQ(s.compare("ab"), 1);
  EXPECT_EQ(s.compare("ABC"), 1);
  EXPECT_EQ(s.compareNoCase("ABC"), 0);
  EXPECT_EQ(s.compareNoCase("ABD"), -1);
  EXPECT_EQ(MString("").compareNoCase(nullptr), 0);
  EXPECT_EQ(s == "abc", 1);
  EXPECT_EQ(s == "abcd", 0);
  EXPECT_EQ(s == MString("abc"), 1);
  EXPECT_EQ(s != "abd", 1);
  EXPECT_EQ(s != "abc", 0);
}

TEST_F(MStringTest, ConcatenationAndStreaming) {
  const MString a("ab");
  const MString b("cd");
  EXPECT_EQ(text(a + "x"), "abx");
  EXPECT_EQ(text(a + b), "abcd");
  EXPECT_EQ(text("x" + b), "xcd");
  EXPECT_EQ(text(a + 'y'), "aby");
  EXPECT_EQ(text('y' + b), "ycd");
  EXPECT_EQ(text(a + static_cast<const char*>(nullptr)), "ab");
  EXPECT_EQ((a + b).capacity(), 4);
  EXPECT_EQ(text(a), "ab");
  std::ostringstream os;
  os << a << '|' << MString();
  EXPECT_EQ(os.str(), "ab|");
}

// --- Allocation failure --------------------------------------------------------------

// Runs edit on a fresh copy with 0, 1, 2, ... array allocations allowed: every
// run either completes with the expected result or throws std::bad_alloc and
// leaves text and capacity as they were.
void checkFailureLeavesTextIntact(const char* start, int reserve,
                                  const std::function<void(MString&)>& edit) {
  MString expected(start);
  expected.reserve(reserve);
  edit(expected);
  const std::string want = text(expected);
  bool completed = false;
  for (int allowed = 0; allowed < 8 && !completed; ++allowed) {
    MString s(start);
    s.reserve(reserve);
    const int capBefore = s.capacity();
    bool threw = false;
    {
      FailArrayAllocsAfter guard(allowed);
      try {
        edit(s);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    }
    if (threw) {
      EXPECT_EQ(text(s), start) << "allowed " << allowed;
      EXPECT_EQ(s.capacity(), capBefore) << "allowed " << allowed;
    } else {
      completed = true;
      EXPECT_EQ(text(s), want);
      EXPECT_EQ(s.capacity(), expected.capacity());
    }
  }
  EXPECT_TRUE(completed);
}

TEST_F(MStringTest, AllocationFailureKeepsThePreviousText) {
  checkFailureLeavesTextIntact("abc", 0, [](MString& s) { s.append("defg"); });
  checkFailureLeavesTextIntact("abc", 0, [](MString& s) { s = "longer text"; });
  checkFailureLeavesTextIntact("abc", 0, [](MString& s) { s.prepend("xy"); });
  checkFailureLeavesTextIntact("abc", 9, [](MString& s) { s.prepend("xy"); });
  checkFailureLeavesTextIntact("abcdef", 0, [](MString& s) { s.insert(2, "xy"); });
  checkFailureLeavesTextIntact("abcdef", 30, [](MString& s) { s.insert(2, "xy"); });
  checkFailureLeavesTextIntact("abcdef", 0, [](MString& s) { s.setCharAt('x', 2); });
  checkFailureLeavesTextIntact("ABC", 0, [](MString& s) { s.toLower(); });
  checkFailureLeavesTextIntact("abc", 0, [](MString& s) { s.reserve(50); });
  checkFailureLeavesTextIntact("abc", 20, [](MString& s) { s.compact(); });
  checkFailureLeavesTextIntact("abc", 0, [](MString& s) { s.reverse(); });
  checkFailureLeavesTextIntact("a%1b%1c", 0, [](MString& s) { s.replaceAll("%1", "value"); });
  checkFailureLeavesTextIntact("banana", 0, [](MString& s) { s.replaceAll('a', 'o'); });
  checkFailureLeavesTextIntact("abc", 0, [](MString& s) { s.compareNoCase("ABC"); });
  checkFailureLeavesTextIntact("abcdef", 0, [](MString& s) { s.substring(1, 3); });
}

// --- Model test ---------------------------------------------------------------------

// Random edits in the C locale, checked against the same edits on
// std::string (every byte one character there).
TEST_F(MStringTest, RandomEditsMatchAStringModel) {
  std::mt19937 rng(12345);
  const char alphabet[] = "ab %\t\nXY\xE9\xFF";
  auto randomText = [&](int maxLen) {
    std::string r(rng() % (maxLen + 1), ' ');
    for (char& c : r) {
      c = alphabet[rng() % (sizeof(alphabet) - 1)];
    }
    return r;
  };
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };

  for (int round = 0; round < 300; ++round) {
    std::string model = randomText(12);
    MString s(model.c_str());
    for (int step = 0; step < 20; ++step) {
      const int len = static_cast<int>(model.size());
      const int op = pick(0, 11);
      const int pos = pick(-2, len + 2);
      const int count = pick(-1, 5);
      const std::string arg = randomText(3);
      switch (op) {
        case 0:
          s.append(arg.c_str());
          model += arg;
          break;
        case 1:
          s.prepend(arg.c_str());
          model.insert(0, arg);
          break;
        case 2:
          s.insert(pos, arg.c_str());
          if (pos >= 0) {
            model.insert(std::min(pos, len), arg);
          }
          break;
        case 3:
          s.erase(pos, count);
          if (count > 0 && pos < len) {
            const int a = std::max(pos, 0);
            const int b = std::max(std::min(pos + count, len), 0);
            if (b > a) {
              model.erase(a, b - a);
            }
          }
          break;
        case 4: {
          const MString sub = s.substring(pos, count);
          std::string want;
          if (pos >= 0 && pos < len && count >= 0) {
            want = model.substr(pos, count == 0 ? std::string::npos : count);
          }
          EXPECT_EQ(text(sub), want);
          break;
        }
        case 5: {
          const int got = s.find(arg.c_str(), pos);
          int want = -1;
          if (std::max(pos, 0) < len) {
            const std::size_t at = model.find(arg, std::max(pos, 0));
            want = at == std::string::npos ? -1 : static_cast<int>(at);
          }
          EXPECT_EQ(got, want) << "find '" << arg << "' from " << pos << " in '" << model << "'";
          break;
        }
        case 6: {
          if (arg.empty() || arg == "b") {
            break;
          }
          const int got = s.replaceAll(arg.c_str(), "b");
          int want = 0;
          for (std::size_t at = model.find(arg); at != std::string::npos;
               at = model.find(arg, at + 1)) {
            model.replace(at, arg.size(), "b");
            ++want;
          }
          EXPECT_EQ(got, want);
          break;
        }
        case 7: {
          const char from = alphabet[rng() % (sizeof(alphabet) - 1)];
          const int got = s.removeAll(from);
          const auto want = std::count(model.begin(), model.end(), from);
          model.erase(std::remove(model.begin(), model.end(), from), model.end());
          EXPECT_EQ(got, want);
          break;
        }
        case 8:
          s.trimLeft().trimRight();
          model.erase(0, model.find_first_not_of(" \t\n\v\f\r"));
          model.erase(model.find_last_not_of(" \t\n\v\f\r") + 1);
          break;
        case 9:
          s.reverse();
          std::reverse(model.begin(), model.end());
          break;
        case 10:
          s.setCharAt('Z', pos);
          if (pos >= 0 && pos < len) {
            model[pos] = 'Z';
          }
          break;
        default:
          s.toLower();
          for (char& c : model) {
            if (c >= 'A' && c <= 'Z') {
              c = static_cast<char>(c - 'A' + 'a');
            }
          }
          break;
      }
      ASSERT_EQ(text(s), model) << "round " << round << " step " << step << " op " << op;
      ASSERT_LE(s.length(), s.capacity());
    }
  }
}

// --- Multibyte text (UTF-8) -------------------------------------------------------------

TEST_F(MStringUtf8Test, PositionsCountMultibyteCharactersAsOne) {
  // "a", "é" (2 bytes), "€" (3 bytes), "b"
  MString s(
      "a\xC3\xA9\xE2\x82\xAC"
      "b");
  EXPECT_EQ(s.length(), 7);
  EXPECT_EQ(s.byteLength(), 7);
  EXPECT_EQ(s.charAt(1), '\xC3');
  EXPECT_EQ(s.charAt(2), '\xE2');
  EXPECT_EQ(s.charAt(3), 'b');
  EXPECT_EQ(s.charAt(4), '\0');
  EXPECT_EQ(s.find("b", 0), 3);
  EXPECT_EQ(s.find("\xE2\x82\xAC", 0), 2);
  EXPECT_EQ(s.find('b', 3), 3);
  EXPECT_EQ(s.find("", 4), -1);
  EXPECT_EQ(text(s.substring(1, 2)), "\xC3\xA9\xE2\x82\xAC");  // whole characters
  EXPECT_EQ(text(s.substring(2, 0)),
            "\xE2\x82\xAC"
            "b");
  EXPECT_EQ(text(s.substring(4, 1)), "");
  EXPECT_EQ(text(s.left(2)), "a\xC3\xA9");
  EXPECT_EQ(text(s.right(2)),
            "\xE2\x82\xAC"
            "b");
  EXPECT_EQ(text(s.right(4)), text(s));

  MString e(s);
  EXPECT_EQ(text(e.erase(1, 2)), "ab");
  MString i(s);
  EXPECT_EQ(text(i.insert(2, "-")),
            "a\xC3\xA9-\xE2\x82\xAC"
            "b");
  MString c(s);
  EXPECT_EQ(text(c.setCharAt('x', 2)), "a\xC3\xA9xb");
  EXPECT_EQ(text(c.setCharAt('y', 4)), "a\xC3\xA9xb");  // beyond the last character
  MString r(s);
  EXPECT_EQ(text(r.reverse()),
            "b\xE2\x82\xAC\xC3\xA9"
            "a");
  MString rep(s);
  EXPECT_EQ(rep.replaceAll("\xC3\xA9", "e"), 1);
  EXPECT_EQ(text(rep),
            "ae\xE2\x82\xAC"
            "b");
}

TEST_F(MStringUtf8Test, IncompleteTrailingSequenceStillFitsTheBlock) {
  const char* cut = "ab\xE2\x82";  // "€" cut short
  EXPECT_EQ(MString::byteLength(cut), 2);
  MString s(cut);
  EXPECT_EQ(s.length(), 4);
  EXPECT_EQ(s.byteLength(), 2);
  EXPECT_GE(s.capacity(), 4);
  EXPECT_EQ(text(s), cut);
  MString t("x");
  t = cut;
  EXPECT_GE(t.capacity(), 4);
  t.append(cut);
  EXPECT_GE(t.capacity(), 8);
  EXPECT_EQ(text(t), std::string(cut) + cut);
  // The incomplete bytes are stepped over one at a time.
  EXPECT_EQ(s.charAt(2), '\xE2');
  EXPECT_EQ(s.charAt(3), '\x82');
  EXPECT_EQ(text(s.trimRight()), cut);
  MString fill('\xE2', 3);
  EXPECT_EQ(fill.length(), 3);
  EXPECT_EQ(fill.capacity(), 3);
}

TEST_F(MStringUtf8Test, ToLowerAndCompareNoCase) {
  MString s("\xC3\x89t\xC3\x89 ABC");  // "ÉtÉ ABC"
  s.toLower();
  EXPECT_EQ(text(s), "\xC3\xA9t\xC3\xA9 abc");
  EXPECT_EQ(MString("\xC3\x89T\xC3\x89").compareNoCase("\xC3\xA9t\xC3\xA9"), 0);
  // U+023A lower-cases to U+2C65, two bytes to three: the doubled block holds it.
  MString grow("\xC8\xBA\xC8\xBA");
  grow.toLower();
  EXPECT_EQ(text(grow), "\xE2\xB1\xA5\xE2\xB1\xA5");
  EXPECT_LE(grow.length(), grow.capacity());
}

TEST_F(MStringUtf8Test, TrimsKeepMultibyteCharacters) {
  MString s(" \xE2\x82\xAC \xC3\xA9\n ");
  EXPECT_EQ(text(s.trimLeft().trimRight()), "\xE2\x82\xAC \xC3\xA9");
  MString lone(" \x85 ");  // a lone continuation byte is no white space
  EXPECT_EQ(text(lone.trimLeft().trimRight()), "\x85");
}

// Random byte strings through every member: nothing may read or write
// outside its block (checked by AddressSanitizer in CI) and the length never
// exceeds the capacity.
TEST_F(MStringUtf8Test, RandomBytesStayWithinTheBlock) {
  std::mt19937 rng(777);
  const unsigned char pool[] = {'a',  ' ',  '\n', 0x80, 0xBF, 0xC2, 0xC3, 0xA9, 0xE0, 0xE2,
                                0x82, 0xAC, 0xED, 0xA0, 0xF0, 0x9F, 0xF4, 0x90, 0xFF, 0xC8};
  auto randomBytes = [&](int maxLen) {
    std::string r(rng() % (maxLen + 1), 'a');
    for (char& c : r) {
      c = static_cast<char>(pool[rng() % sizeof(pool)]);
    }
    return r;
  };
  for (int round = 0; round < 400; ++round) {
    const std::string start = randomBytes(10);
    MString s(start.c_str());
    const int n = static_cast<int>(start.size());
    const int pos = static_cast<int>(rng() % (n + 3)) - 1;
    const std::string arg = randomBytes(3);
    (void)s.hashValue();
    (void)s.byteLength();
    (void)s.charAt(pos);
    (void)s.find(arg.c_str(), pos);
    (void)s.find(arg[0], pos);
    (void)s.compareNoCase(arg.c_str());
    (void)s.substring(pos, static_cast<int>(rng() % 4));
    (void)s.right(static_cast<int>(rng() % 4));
    s.toLower();
    s.insert(pos, arg.c_str());
    s.setCharAt(static_cast<char>(pool[rng() % sizeof(pool)]), pos);
    s.replaceAll(static_cast<char>(pool[rng() % sizeof(pool)]),
                 static_cast<char>(pool[rng() % sizeof(pool)]));
    if (!arg.empty()) {
      s.replaceAll(arg.c_str(), "\xC3");
    }
    s.reverse().trimLeft().trimRight().erase(pos, 2);
    s.removeAll(static_cast<char>(pool[rng() % sizeof(pool)]));
    ASSERT_LE(s.length(), s.capacity());
    ASSERT_LE(s.byteLength(), s.length());
  }
}

// --- Hostile sizes ---------------------------------------------------------------
//
// Every edit, search and extraction on a text of more than a MiB full of
// matches, with w one character of the locale: each must make one pass (the
// rescans from the front it replaced took minutes to hours here) and at most
// one allocation, and leave the text a byte-wise model gives.

std::string repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    r += s;
  }
  return r;
}

void checkHostileInputs(const std::string& w) {
  constexpr int kUnits = 1 << 19;
  const std::string unit = "%" + w;
  const std::string all = repeat(unit, kUnits);  // characters: 2 * kUnits
  const int chars = 2 * kUnits;
  // Matches the text for 8 Ki characters at every other position, then fails.
  const std::string nearMiss = repeat(w + "%", 4096) + "!";
  // The same, ending as it starts: its first and last bytes agree with the
  // text every other character.
  const std::string nearMissBothEnds = repeat(w + "%", 4096) + "!" + w;
  const std::string blanks(1 << 20, ' ');
  struct Case {
    const char* name;
    std::string input;
    std::function<int(MString&)> op;  // the operation's count or index
    int wantNumber;
    std::string wantText;  // the object's text afterwards
  };
  const Case cases[] = {
      {"removeAll", all, [](MString& s) { return s.removeAll('%'); }, kUnits, repeat(w, kUnits)},
      {"replaceAll char", all, [](MString& s) { return s.replaceAll('%', '#'); }, kUnits,
       repeat("#" + w, kUnits)},
      {"replaceAll growing", all, [](MString& s) { return s.replaceAll("%", "<>"); }, kUnits,
       repeat("<>" + w, kUnits)},
      {"replaceAll shrinking", all, [&](MString& s) { return s.replaceAll(unit.c_str(), ""); },
       kUnits, ""},
      {"find near miss", all, [&](MString& s) { return s.find(nearMiss.c_str(), 0); }, -1, all},
      {"find near miss, both ends agreeing", all,
       [&](MString& s) { return s.find(nearMissBothEnds.c_str(), 0); }, -1, all},
      {"find from a position", all, [&](MString& s) { return s.find(unit.c_str(), chars - 3); },
       chars - 2, all},
      {"find char", all, [](MString& s) { return s.find('!', 1); }, -1, all},
      {"insert", all, [&](MString& s) { return s.insert(chars - 1, "!").find('!', 0); }, chars - 1,
       all.substr(0, all.size() - w.size()) + "!" + w},
      {"erase", all, [&](MString& s) { return s.erase(1, chars - 2).length(); },
       static_cast<int>(unit.size()), unit},
      {"substring", all, [&](MString& s) { return (s = s.substring(chars / 2 - 1, 2)).length(); },
       static_cast<int>(w.size()) + 1, w + "%"},
      {"right", all, [&](MString& s) { return (s = s.right(3)).length(); },
       static_cast<int>(w.size()) * 2 + 1, w + unit},
      {"trims", blanks + w + blanks, [](MString& s) { return s.trimLeft().trimRight().length(); },
       static_cast<int>(w.size()), w},
      {"reverse", all, [](MString& s) { return s.reverse().length(); },
       static_cast<int>(all.size()), repeat(w + "%", kUnits)},
  };
  for (const Case& c : cases) {
    MString s(c.input.c_str());
    const int before = gArrayAllocs;
    EXPECT_EQ(c.op(s), c.wantNumber) << c.name;
    EXPECT_LE(gArrayAllocs - before, 1) << c.name;
    EXPECT_TRUE(text(s) == c.wantText) << c.name;  // no MiB-long failure message
  }
}

TEST_F(MStringTest, HostileInputsTakeOnePass) { checkHostileInputs("a"); }

TEST_F(MStringUtf8Test, HostileInputsTakeOnePass) { checkHostileInputs("\xC3\xA9"); }

TEST_F(MStringShiftJisTest, HostileInputsTakeOnePass) { checkHostileInputs("\x83\x5C"); }

// Searches and replacements against a model that walks the characters one
// at a time and compares the pattern at each: random texts with invalid and
// truncated sequences, patterns cut from them (often starting or ending
// inside a character), from every kind of position.
void checkSearchesAgainstACharacterWalk(unsigned seed) {
  std::mt19937 rng(seed);
  const qel::port::CharScanner chars;
  for (int round = 0; round < 1000; ++round) {
    const std::string t = qel::testing::randomText(rng, rng() % 100);
    const std::size_t at = t.empty() ? 0 : rng() % t.size();
    const std::string pat = t.substr(at, 1 + rng() % (rng() % 2 ? 4 : 24));
    const int from = static_cast<int>(rng() % 110) - 3;
    std::vector<const char*> starts;  // the model's character starts
    for (const char* p = t.c_str(); *p != '\0'; p = chars.next(p)) starts.push_back(p);
    int want = -1;
    for (int i = std::max(from, 0); i < static_cast<int>(starts.size()) && want < 0; ++i) {
      want = pat.empty() || std::strncmp(starts[i], pat.c_str(), pat.size()) == 0 ? i : -1;
    }
    std::string replaced;
    int count = 0;
    for (const char* p = t.c_str(); *p != '\0';) {
      if (!pat.empty() && std::strncmp(p, pat.c_str(), pat.size()) == 0) {
        replaced += "<>";
        p += pat.size();
        ++count;
      } else {
        replaced.append(p, chars.next(p));
        p = chars.next(p);
      }
    }
    MString s(t.c_str());
    ASSERT_EQ(s.find(pat.c_str(), from), want) << seed << "/" << round;
    ASSERT_EQ(s.replaceAll(pat.c_str(), "<>"), pat.empty() ? 0 : count) << seed << "/" << round;
    ASSERT_EQ(text(s), pat.empty() ? t : replaced) << seed << "/" << round;
  }
}

// Long texts are searched a stretch at a time: an occurrence is found
// wherever it lies, across the ends of those stretches too (they fall near
// 64 KiB and 192 KiB), and the first one wins.
TEST_F(MStringTest, FindsOccurrencesAnywhereInLongTexts) {
  const std::string pat = "0123456789";
  for (const int around : {65536, 196608}) {
    for (int at = around - 16; at <= around + 32; ++at) {
      std::string t(300000, 'a');
      t.replace(static_cast<std::size_t>(at), pat.size(), pat);
      t.replace(250000, pat.size(), pat);
      ASSERT_EQ(MString(t.c_str()).find(pat.c_str(), 0), at);
      ASSERT_EQ(MString(t.c_str()).find(pat.c_str(), at + 1), 250000);
    }
  }
}

TEST_F(MStringTest, SearchesMatchACharacterWalk) { checkSearchesAgainstACharacterWalk(1); }

TEST_F(MStringUtf8Test, SearchesMatchACharacterWalk) { checkSearchesAgainstACharacterWalk(2); }

TEST_F(MStringShiftJisTest, SearchesMatchACharacterWalk) { checkSearchesAgainstACharacterWalk(3); }

// Matches must start at a character: in Shift-JIS the second byte of a
// character may be ASCII ("\x83\x5C" ends in a backslash), in UTF-8 a
// pattern may start with a continuation byte.
TEST_F(MStringShiftJisTest, MatchesStartAtCharacters) {
  MString s("\x83\x5C\\\x83\x5C\\");  // two of: character, backslash
  EXPECT_EQ(s.find("\\", 0), 1);
  EXPECT_EQ(s.find("\\", 2), 3);
  EXPECT_EQ(s.find('\\', 2), 3);
  EXPECT_EQ(s.find("\\\x83", 0), 1);
  EXPECT_EQ(s.replaceAll("\\", "/"), 2);
  EXPECT_EQ(text(s), "\x83\x5C/\x83\x5C/");
  EXPECT_EQ(s.removeAll('/'), 2);
  EXPECT_EQ(text(s), "\x83\x5C\x83\x5C");
  EXPECT_EQ(s.find("\\", 0), -1);
  MString t("\x83\x5C  ");
  EXPECT_EQ(text(t.trimRight()), "\x83\x5C");
  EXPECT_EQ(text(t.reverse()), "\x83\x5C");
}

TEST_F(MStringUtf8Test, MatchesStartAtCharacters) {
  MString s("\xC3\xA9\xA9x\xA9");  // "é", a stray continuation byte, "x", another
  EXPECT_EQ(s.find("\xA9", 0), 1);
  EXPECT_EQ(s.find("\xA9", 2), 3);
  EXPECT_EQ(s.replaceAll("\xA9", "-"), 2);
  EXPECT_EQ(text(s), "\xC3\xA9-x-");
}

}  // namespace
