// The value list: what it copies, what it deletes, what unlink hands out,
// deep copies, member and equality.
#include "qelLib/LinkedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/CountedText.h"
#include "qelLib/MString.h"

namespace {

using Strings = LinkedList<MString>;
using Counted = LinkedList<CountedText>;

// Appends one single-character MString per byte of chars, in order. Because insertAtEnd is used,
// the cursor is left off the right end, as the callers below rely on.
void fill(Strings& l, const char* chars) {
  for (const char* p = chars; *p != '\0'; ++p) {
    l.insertAtEnd(MString(*p, 1));
  }
}

// Walks a copy rather than l itself, so the caller's cursor position is not disturbed by first()
// and moveRight().
std::string contents(const Strings& l) {
  Strings copy(l);
  std::string out;
  for (copy.first(); copy.offRight() == 0; copy.moveRight()) {
    out += copy.item()->cStr();
  }
  return out;
}

// Counts CountedText instances around each test. SetUp snapshots the live count and zeroes
// deadDestroyed. TearDown requires the count to return to the snapshot and deadDestroyed to stay
// 0, so any leaked or doubly deleted element fails the test.
class LinkedListOwnershipTest : public testing::Test {
 protected:
  void SetUp() override {
    before_ = CountedText::live;
    CountedText::deadDestroyed = 0;
  }
  void TearDown() override {
    EXPECT_EQ(CountedText::live, before_) << "leak or double delete";
    EXPECT_EQ(CountedText::deadDestroyed, 0);
  }
  // Net number of CountedText objects created since SetUp, which counts caller objects,
  // temporaries still alive and list elements alike.
  int live() const { return CountedText::live - before_; }

 private:
  int before_ = 0;
};

TEST_F(LinkedListOwnershipTest, EveryInsertionStoresItsOwnCopy) {
  CountedText caller("a");
  {
    Counted l;
    l.insertAtEnd(caller);
    l.insertAtEnd(&caller);
    l.first();
    l.insertLeft(caller);
    l.insertRight(&caller);
    // One for the caller's object plus one copy for each of the four insertions. By-reference and
    // by-pointer overloads both copy, so the list never holds &caller.
    EXPECT_EQ(live(), 1 + 4);
    EXPECT_NE(l.item(), &caller);
    l.replace(CountedText("b"));  // the old element goes, the temporary's copy stays
    EXPECT_EQ(live(), 1 + 4);
    // remove deletes the current element and returns 1, leaving three copies plus the caller's
    // object.
    EXPECT_EQ(l.remove(), 1);
    EXPECT_EQ(live(), 1 + 3);
  }
  // Leaving the scope destroys the list, and it deletes its three remaining elements.
  EXPECT_EQ(live(), 1);
}

TEST_F(LinkedListOwnershipTest, UnlinkHandsTheElementToTheCaller) {
  Counted l;
  l.insertAtEnd(CountedText("a"));
  l.insertAtEnd(CountedText("b"));
  l.first();
  // unlink detaches the element without deleting it; the unique_ptr now owns it and frees it at
  // the end of the test, which keeps TearDown's balance.
  std::unique_ptr<CountedText> a(l.unlink());
  EXPECT_EQ(a->text(), "a");
  l.deleteAll();
  EXPECT_EQ(live(), 1);  // only the unlinked element survives the list
}

TEST_F(LinkedListOwnershipTest, RefusedInsertionKeepsNoCopy) {
  Counted l;
  l.insertAtEnd(CountedText("a"));  // cursor off-right
  testing::internal::CaptureStderr();
  // Both calls are refused off-right and return 0. Their reports go to stderr, which is captured
  // only to keep the output quiet; the temporaries die and no copy is kept, so the count stays at
  // 1.
  EXPECT_EQ(l.insertRight(CountedText("x")), 0);
  EXPECT_EQ(l.replace(CountedText("x")), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(live(), 1);
}

TEST_F(LinkedListOwnershipTest, CopiesAreDeepAndAssignmentFreesTheOldElements) {
  Counted a;
  a.insertAtEnd(CountedText("1"));
  a.insertAtEnd(CountedText("2"));
  Counted b(a);
  EXPECT_EQ(live(), 4);
  Counted c;
  c.insertAtEnd(CountedText("x"));
  // c holds "x" plus a's two copies in b gives 5 live; assigning frees "x" and copies a's two
  // elements: 5 - 1 + 2 = 6.
  c = a;
  EXPECT_EQ(live(), 6);
  const Counted& alias = c;
  c = alias;  // self-assignment changes nothing
  EXPECT_EQ(live(), 6);
  // The no-argument deepCopy returns a new heap list owned by the caller, with two more copies (8
  // in all) and its cursor on the first element.
  std::unique_ptr<Counted> d(a.deepCopy());
  EXPECT_EQ(live(), 8);
  EXPECT_EQ(d->count(), 2);
  EXPECT_EQ(d->atFirst(), 1);
}

TEST(LinkedListTest, ConstPointerInsertionCopiesTheText) {
  Strings l;
  MString s("before");
  l.insertAtEnd(&s);
  s = "after";
  l.first();
  EXPECT_EQ(*l.item(), "before");
  // The cast selects the pointer overload; a null pointer is stored as an element holding empty
  // text rather than being skipped.
  l.insertAtEnd(static_cast<const MString*>(nullptr));  // stored as the empty text
  l.last();
  EXPECT_EQ(*l.item(), "");
}

TEST(LinkedListTest, CopyPutsTheCursorOnTheFirstWithoutMovingTheSource) {
  Strings src;
  fill(src, "abc");  // cursor off-right
  Strings copy(src);
  EXPECT_EQ(src.offRight(), 1);
  EXPECT_EQ(copy.atFirst(), 1);
  EXPECT_EQ(contents(copy), "abc");

  Strings target;
  fill(target, "xy");
  // deepCopy(src) discards target's own "xy" elements, copies src's and puts target's cursor on
  // the first.
  target.deepCopy(src);
  EXPECT_EQ(contents(target), "abc");
  EXPECT_EQ(target.atFirst(), 1);

  // Two empty lists are the same list: assignment leaves the cursor alone.
  Strings e1;
  Strings e2;
  EXPECT_EQ(e1.same(e2), 1);
  e1 = e2;
  EXPECT_EQ(e1.isEmpty(), 1);
}

TEST(LinkedListTest, MemberPlacesTheCursorOnTheFirstMatch) {
  Strings l;
  fill(l, "abcb");
  l.first();
  EXPECT_EQ(l.member(MString("b")), 1);
  EXPECT_EQ(*l.item(), "b");
  l.moveLeft();
  EXPECT_EQ(*l.item(), "a");  // the first "b" was chosen, and previous is right
  // A miss returns 0 and leaves the cursor where the previous search put it.
  EXPECT_EQ(l.member(MString("z")), 0);
  EXPECT_EQ(*l.item(), "a");  // unchanged
}

TEST(LinkedListTest, EqualityIsElementWiseInOrder) {
  Strings a;
  Strings b;
  Strings c;
  Strings d;
  fill(a, "abc");
  fill(b, "abc");
  fill(c, "acb");
  fill(d, "ab");
  a.first();
  // Equality compares element by element in order: c has the same elements in another order and d
  // is a proper prefix, and both compare unequal.
  EXPECT_EQ(a == b, 1);
  EXPECT_EQ(a != b, 0);
  EXPECT_EQ(a == c, 0);
  EXPECT_EQ(a != d, 1);
  EXPECT_EQ(a == a, 1);
  EXPECT_EQ(Strings() == Strings(), 1);
  EXPECT_EQ(a.atFirst(), 1);  // comparison does not move cursors
  EXPECT_EQ(b.offRight(), 1);
}

}  // namespace
