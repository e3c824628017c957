// The pointer list of key/data pairs: adoption, member and equality by key
// and data (never through a null pointer), and listDiff.
#include "qelLib/pLinkedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/CountedText.h"
#include "qelLib/HashCntr.h"
#include "qelLib/MString.h"

namespace {

using Pair = HashCntr<MString, MString>;
using Pairs = pLinkedList<Pair>;
using CountedPair = HashCntr<CountedText, CountedText>;

Pair* pair(const char* k, const char* d) { return new Pair(new MString(k), new MString(d)); }

// "k=d k=d ..." of a list, walked with its cursor.
std::string contents(Pairs& l) {
  std::string out;
  for (l.first(); l.offRight() == 0; l.moveRight()) {
    out += std::string(l.item()->key()->cStr()) + "=" + l.item()->data()->cStr() + " ";
  }
  return out;
}

TEST(pLinkedListTest, AdoptsThePointersItIsGivenAndDeletesPairsWhole) {
  const int before = CountedText::live;
  std::unique_ptr<CountedPair> out;
  {
    pLinkedList<CountedPair> l;
    auto* p = new CountedPair(new CountedText("k"), new CountedText("d"));
    EXPECT_EQ(l.insertAtEnd(p), 1);
    l.first();
    EXPECT_EQ(l.item(), p);  // the very object, not a copy
    EXPECT_EQ(l.insertRight(new CountedPair(new CountedText("k2"), nullptr)), 1);
    EXPECT_EQ(CountedText::live - before, 3);
    EXPECT_EQ(l.replace(new CountedPair(new CountedText("r"), new CountedText("s"))), 1);
    EXPECT_EQ(CountedText::live - before, 3);

    out.reset(l.unlink());
    EXPECT_EQ(out->key()->text(), "r");
  }
  EXPECT_EQ(CountedText::live - before, 2);  // only the unlinked pair is left
  out.reset();
  EXPECT_EQ(CountedText::live, before);
}

TEST(pLinkedListTest, RefusedInsertionLeavesThePointerWithTheCaller) {
  Pairs l;
  l.insertAtEnd(pair("a", "1"));
  l.first();
  l.moveLeft();
  std::unique_ptr<Pair> mine(pair("b", "2"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(l.insertLeft(mine.get()), 0);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  EXPECT_EQ(l.count(), 1);
}

TEST(pLinkedListTest, MemberAndEqualityCompareKeysAndData) {
  Pairs a;
  a.insertAtEnd(pair("k1", "d1"));
  a.insertAtEnd(pair("k2", "d2"));
  Pair probe(new MString("k2"), new MString("d2"));
  EXPECT_EQ(a.member(probe), 1);
  EXPECT_EQ(*a.item()->key(), "k2");
  Pair otherData(new MString("k2"), new MString("dx"));
  EXPECT_EQ(a.member(otherData), 0);
  EXPECT_EQ(*a.item()->key(), "k2");  // cursor unchanged

  Pairs b;
  b.insertAtEnd(pair("k1", "d1"));
  b.insertAtEnd(pair("k2", "d2"));
  EXPECT_EQ(a == b, 1);
  b.last();
  b.item()->replaceData(new MString("dx"));
  EXPECT_EQ(a != b, 1);
  EXPECT_EQ(Pairs() == Pairs(), 1);
}

TEST(pLinkedListTest, NullKeysDataAndElementsAreComparedWithoutDereferencing) {
  Pairs a;
  Pairs b;
  a.insertAtEnd(new Pair(new MString("k"), nullptr));
  b.insertAtEnd(new Pair(new MString("k"), nullptr));
  a.insertAtEnd(new Pair());
  b.insertAtEnd(new Pair());
  a.insertAtEnd(static_cast<const Pair*>(nullptr));
  b.insertAtEnd(static_cast<const Pair*>(nullptr));
  EXPECT_EQ(a == b, 1);
  EXPECT_EQ(a.member(Pair(new MString("k"), nullptr)), 1);
  EXPECT_EQ(a.member(Pair(new MString("k"), new MString("d"))), 0);
  b.first();
  b.item()->data(new MString("d"));
  EXPECT_EQ(a == b, 0);

  Pairs diff;
  diff.listDiff(a, b);  // the null element of a has an equal in b
  EXPECT_EQ(diff.count(), 1);
  EXPECT_EQ(a.count(), 2);
}

TEST(pLinkedListTest, ListDiffMovesWhatBLacks) {
  Pairs a;
  a.insertAtEnd(pair("k1", "d1"));
  a.insertAtEnd(pair("k2", "d2"));
  a.insertAtEnd(pair("k3", "d3"));
  Pair* k1 = nullptr;
  a.first();
  k1 = a.item();
  Pairs b;
  b.insertAtEnd(pair("k2", "d2"));
  b.insertAtEnd(pair("k3", "dx"));
  Pairs diff;
  diff.insertAtEnd(pair("k0", "d0"));

  EXPECT_EQ(&diff.listDiff(a, b), &diff);
  EXPECT_EQ(contents(diff), "k0=d0 k1=d1 k3=d3 ");
  EXPECT_EQ(contents(a), "k2=d2 ");
  EXPECT_EQ(contents(b), "k2=d2 k3=dx ");
  diff.first();
  diff.moveRight();
  EXPECT_EQ(diff.item(), k1);  // moved, not copied

  // Each list's cursor ends on its first element.
  diff.listDiff(a, b);
  EXPECT_EQ(diff.atFirst(), 1);
  EXPECT_EQ(a.atFirst(), 1);
  EXPECT_EQ(b.atFirst(), 1);

  // Against an empty b everything moves; a list diffed into itself is left alone.
  Pairs none;
  diff.listDiff(a, none);
  EXPECT_EQ(a.isEmpty(), 1);
  EXPECT_EQ(diff.count(), 4);
  diff.listDiff(diff, none);
  EXPECT_EQ(diff.count(), 4);
}

}  // namespace
