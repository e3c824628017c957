// The cursor engine, driven through LinkedList<MString>: every cursor state
// and transition on empty, one- and three-element lists, the insertion rules
// beside the cursor, unlinking, and the contract reports.
#include "qelLib/Linker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qelLib/LinkedList.h"
#include "qelLib/MString.h"

namespace {

using List = LinkedList<MString>;

// The cursor state in one word, after checking that the predicates agree
// with each other: "empty", "left", "right" or "on:<text>".
std::string state(const List& l) {
  if (l.isEmpty() != 0) {
    EXPECT_EQ(l.offLeft(), 1);
    EXPECT_EQ(l.offRight(), 1);
    EXPECT_EQ(l.offList(), 1);
    EXPECT_EQ(l.atFirst(), 0);
    EXPECT_EQ(l.atLast(), 0);
    return "empty";
  }
  if (l.offList() == 0) {
    EXPECT_EQ(l.offLeft(), 0);
    EXPECT_EQ(l.offRight(), 0);
    return std::string("on:") + l.item()->cStr();
  }
  EXPECT_NE(l.offLeft(), l.offRight());
  EXPECT_EQ(l.atFirst(), 0);
  EXPECT_EQ(l.atLast(), 0);
  return l.offLeft() != 0 ? "left" : "right";
}

// The elements in order, read from a copy so that the cursor stays put.
std::string contents(const List& l) {
  List copy(l);
  std::string out;
  for (copy.first(); copy.offRight() == 0; copy.moveRight()) {
    out += copy.item()->cStr();
  }
  return out;
}

std::string report(int line, const char* message) {
  return "Assertion failed: file \"w:\\CPP\\Src\\core\\qelLib\\Linker\", line " +
         std::to_string(line) + "\n" + message + "\n";
}

// Appends one element per character; the cursor ends off the right end.
void fill(List& l, const char* chars) {
  for (const char* p = chars; *p != '\0'; ++p) {
    l.insertAtEnd(MString(*p, 1));
  }
}

TEST(LinkerTest, EmptyListCursorGoesNowhere) {
  List l;
  EXPECT_EQ(state(l), "empty");
  EXPECT_EQ(l.count(), 0);
  EXPECT_EQ(l.first(), 0);
  EXPECT_EQ(state(l), "empty");
  EXPECT_EQ(l.last(), 0);
  EXPECT_EQ(l.moveRight(), 0);
  EXPECT_EQ(l.moveLeft(), 0);
  EXPECT_EQ(state(l), "empty");
  EXPECT_EQ(l.member(MString("a")), 0);
  EXPECT_EQ(l.remove(), 0);
}

TEST(LinkerTest, OneElementTransitions) {
  List l;
  l.insertAtEnd(MString("a"));
  EXPECT_EQ(state(l), "right");
  EXPECT_EQ(l.moveRight(), 0);  // off-right: no change
  EXPECT_EQ(state(l), "right");
  EXPECT_EQ(l.moveLeft(), 1);
  EXPECT_EQ(state(l), "on:a");
  EXPECT_EQ(l.atFirst(), 1);
  EXPECT_EQ(l.atLast(), 1);
  EXPECT_EQ(l.moveLeft(), 0);
  EXPECT_EQ(state(l), "left");
  EXPECT_EQ(l.moveLeft(), 0);  // off-left: no change
  EXPECT_EQ(state(l), "left");
  EXPECT_EQ(l.last(), 1);  // from off-left
  EXPECT_EQ(state(l), "on:a");
  l.moveRight();
  EXPECT_EQ(l.last(), 1);  // from off-right
  EXPECT_EQ(state(l), "on:a");
  l.moveLeft();
  EXPECT_EQ(l.moveRight(), 1);  // off-left goes to the head
  EXPECT_EQ(state(l), "on:a");
  EXPECT_EQ(l.first(), 1);
  EXPECT_EQ(state(l), "on:a");
}

TEST(LinkerTest, ThreeElementWalksBothWays) {
  List l;
  fill(l, "abc");
  EXPECT_EQ(l.count(), 3);
  std::string seen;
  for (l.first(); l.offRight() == 0; l.moveRight()) {
    seen += state(l) + " ";
  }
  EXPECT_EQ(seen, "on:a on:b on:c ");
  EXPECT_EQ(state(l), "right");
  seen.clear();
  while (l.moveLeft() != 0) {
    seen += state(l) + " ";
  }
  EXPECT_EQ(seen, "on:c on:b on:a ");
  EXPECT_EQ(state(l), "left");
  l.last();
  EXPECT_EQ(state(l), "on:c");
  EXPECT_EQ(l.atLast(), 1);
  EXPECT_EQ(l.atFirst(), 0);
  l.moveLeft();
  EXPECT_EQ(state(l), "on:b");
  EXPECT_EQ(l.atLast(), 0);
}

TEST(LinkerTest, InsertIntoEmptyList) {
  List right;
  EXPECT_EQ(right.insertRight(MString("x")), 1);
  EXPECT_EQ(state(right), "left");
  right.moveRight();
  EXPECT_EQ(state(right), "on:x");

  List left;
  EXPECT_EQ(left.insertLeft(MString("x")), 1);
  EXPECT_EQ(state(left), "right");
  left.moveLeft();
  EXPECT_EQ(state(left), "on:x");
}

TEST(LinkerTest, InsertBesideANodeKeepsTheCursorThere) {
  List l;
  fill(l, "abc");
  l.first();
  l.insertLeft(MString("0"));  // new head
  EXPECT_EQ(state(l), "on:a");
  l.insertRight(MString("1"));
  EXPECT_EQ(state(l), "on:a");
  EXPECT_EQ(contents(l), "0a1bc");
  l.moveLeft();  // the node left of the cursor is the new head
  EXPECT_EQ(state(l), "on:0");
  EXPECT_EQ(l.atFirst(), 1);

  l.last();
  l.insertRight(MString("2"));  // new tail
  EXPECT_EQ(state(l), "on:c");
  EXPECT_EQ(l.atLast(), 0);
  l.moveRight();
  EXPECT_EQ(l.atLast(), 1);
  EXPECT_EQ(contents(l), "0a1bc2");
}

TEST(LinkerTest, InsertOffTheEnds) {
  List l;
  fill(l, "abc");
  l.first();
  l.moveLeft();
  l.insertRight(MString("0"));  // off-left: becomes the head, cursor stays off-left
  EXPECT_EQ(state(l), "left");
  l.last();
  l.moveRight();
  l.insertLeft(MString("9"));  // off-right: appended, cursor stays off-right
  EXPECT_EQ(state(l), "right");
  l.moveLeft();
  EXPECT_EQ(state(l), "on:9");
  EXPECT_EQ(contents(l), "0abc9");
}

TEST(LinkerTest, InsertAtEndAlwaysEndsOffRight) {
  List l;
  fill(l, "abc");
  l.first();
  l.moveLeft();
  l.insertAtEnd(MString("d"));  // from off-left
  EXPECT_EQ(state(l), "right");
  l.first();
  l.moveRight();
  l.insertAtEnd(MString("e"));  // from a middle node
  EXPECT_EQ(state(l), "right");
  l.insertAtEnd(MString("f"));  // from off-right
  EXPECT_EQ(state(l), "right");
  EXPECT_EQ(contents(l), "abcdef");
  l.moveLeft();
  EXPECT_EQ(state(l), "on:f");
}

TEST(LinkerTest, UnlinkMovesTheCursorToTheFollowingNode) {
  List l;
  fill(l, "abc");
  l.first();
  l.moveRight();
  std::unique_ptr<MString> b(l.unlink());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(*b, "b");
  EXPECT_EQ(state(l), "on:c");
  EXPECT_EQ(l.count(), 2);
  l.moveLeft();
  EXPECT_EQ(state(l), "on:a");

  l.last();
  std::unique_ptr<MString> c(l.unlink());
  EXPECT_EQ(*c, "c");
  EXPECT_EQ(state(l), "right");
  l.moveLeft();
  EXPECT_EQ(l.atLast(), 1);  // the tail followed the unlink

  std::unique_ptr<MString> a(l.unlink());
  EXPECT_EQ(*a, "a");
  EXPECT_EQ(state(l), "empty");
  EXPECT_EQ(l.count(), 0);
  l.insertAtEnd(MString("z"));  // head and tail were both reset
  EXPECT_EQ(contents(l), "z");
}

TEST(LinkerTest, RemoveAndReplaceWorkOnTheCurrentNode) {
  List l;
  fill(l, "abc");
  l.first();
  EXPECT_EQ(l.remove(), 1);
  EXPECT_EQ(state(l), "on:b");
  EXPECT_EQ(l.atFirst(), 1);
  EXPECT_EQ(l.replace(MString("B")), 1);
  EXPECT_EQ(state(l), "on:B");
  EXPECT_EQ(contents(l), "Bc");
  l.deleteAll();
  EXPECT_EQ(state(l), "empty");
}

TEST(LinkerTest, ContractViolationsAreReportedAndChangeNothing) {
  List l;
  fill(l, "abc");  // cursor off-right
  testing::internal::CaptureStderr();
  EXPECT_EQ(l.insertRight(MString("x")), 0);
  EXPECT_EQ(l.item(), nullptr);
  EXPECT_EQ(l.unlink(), nullptr);
  EXPECT_EQ(l.replace(MString("x")), 0);
  l.first();
  l.moveLeft();  // off-left
  EXPECT_EQ(l.insertLeft(MString("x")), 0);
  EXPECT_EQ(l.remove(), 0);  // silently nothing
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            report(160, "insertRight: offRight in non-empty list") +
                report(269, "Item: Attempted access through null pointer.") +
                report(438, "Unlink: Unlink with NULL node pointer.") +
                report(125, "Replace: Cursor points to 0") +
                report(186, "insertLeft: offLeft in a non-empty list"));
  EXPECT_EQ(contents(l), "abc");
  EXPECT_EQ(state(l), "left");
}

TEST(LinkerTest, IsAComparesTheClassNamePointerOnly) {
  List l;
  EXPECT_STREQ(l.className(), "Linker");
  EXPECT_EQ(l.isA(l.className()), 1);
  const char copy[] = "Linker";
  EXPECT_EQ(l.isA(copy), 0);
  EXPECT_EQ(l.isA(nullptr), 0);
}

}  // namespace
