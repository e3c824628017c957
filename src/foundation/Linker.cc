/*
 * Keeps a doubly linked chain of untyped data with a cursor, as the base that typed lists walk and
 * edit. The cursor is current_ together with previous_: a null current_ with null previous_ is off
 * the left end, and with previous_ set it is off the right end, just after previous_. Insertions
 * and moves go through linkBetween and unlinkNode, which keep previous_ equal to current_->prev.
 * remove, replace and deleteAll hand data to deleteDatum, while unlink and freeNodes do not.
 * Cursor misuse is reported through qelTerminate, and the call then returns 0 or null.
 */
#include "qelLib/Linker.h"

#include "qelLib/qelTerminate.h"

namespace {

// Source path and lines under which cursor misuse is reported; callers and
// logs match on these, so they stay fixed.
constexpr const char kReportFile[] = "w:\\CPP\\Src\\core\\qelLib\\Linker";
constexpr int kReplaceLine = 125;
constexpr int kInsertRightLine = 160;
constexpr int kInsertLeftLine = 186;
constexpr int kItemLine = 269;
constexpr int kUnlinkLine = 438;
constexpr int kUnlinkNodeLine = 646;

// isA() compares pointers, so every caller must see this one array.
constexpr const char kClassName[] = "Linker";

}  // namespace

struct Linker::Node {
  Node* next;
  Node* prev;
  void* datum;
};

Linker::Linker() : head_(nullptr), tail_(nullptr), current_(nullptr), previous_(nullptr) {}

Linker::~Linker() { freeNodes(); }

const char* Linker::className() const { return kClassName; }

int Linker::isA(const char* name) const { return name == className() ? 1 : 0; }

// --- Cursor movement ---------------------------------------------------------

int Linker::first() {
  current_ = head_;
  previous_ = nullptr;
  return current_ != nullptr ? 1 : 0;
}

int Linker::last() {
  // Off the right end previous_ is the tail, so moving left lands on it.
  if (offRight() != 0) {
    return moveLeft();
  }
  current_ = tail_;
  previous_ = tail_ != nullptr ? tail_->prev : nullptr;
  return current_ != nullptr ? 1 : 0;
}

// From the last node this steps to null with previous_ on the tail, which is off the right end. A
// cursor already off the right end stays there.
int Linker::moveRight() {
  if (offLeft() != 0) {
    current_ = head_;
  } else if (current_ != nullptr) {
    previous_ = current_;
    current_ = current_->next;
  }
  return current_ != nullptr ? 1 : 0;
}

int Linker::moveLeft() {
  // From the first node previous_ is null, so the cursor goes off the left end.
  if (offLeft() == 0) {
    current_ = previous_;
    if (current_ != nullptr) {
      previous_ = current_->prev;
    }
  }
  return current_ != nullptr ? 1 : 0;
}

// --- Predicates --------------------------------------------------------------

int Linker::atLast() const { return current_ != nullptr && current_ == tail_ ? 1 : 0; }

int Linker::atFirst() const { return current_ != nullptr && current_ == head_ ? 1 : 0; }

int Linker::isEmpty() const { return head_ == nullptr ? 1 : 0; }

int Linker::offLeft() const {
  // An empty list counts as off both ends.
  return head_ == nullptr || (current_ == nullptr && previous_ == nullptr) ? 1 : 0;
}

int Linker::offRight() const {
  return head_ == nullptr || (current_ == nullptr && previous_ != nullptr) ? 1 : 0;
}

int Linker::offList() const { return current_ == nullptr ? 1 : 0; }

int Linker::count() const {
  int n = 0;
  for (const Node* p = head_; p != nullptr; p = p->next) {
    ++n;
  }
  return n;
}

// --- Structure ---------------------------------------------------------------

void Linker::linkBetween(Node* left, Node* right, Node* node) {
  // left or right may be null for an end of the chain. head_ and tail_ move when the node becomes
  // an end, and a cursor off the list lands on the node.
  node->next = right;
  node->prev = left;
  if (right != nullptr) {
    right->prev = node;
  }
  if (left != nullptr) {
    left->next = node;
  }
  if (right == head_) {
    head_ = node;
  }
  if (left == tail_) {
    tail_ = node;
  }
  if (current_ == nullptr) {
    current_ = node;
  }
  // The node went in just before the cursor, so it is now the cursor's left neighbour.
  if (previous_ == left && current_->prev != left) {
    previous_ = node;
  }
}

// Off the left end, or empty, the node becomes the head and moveLeft puts the cursor off the left
// end again. Otherwise the node goes after the cursor, which stays put.
int Linker::insertRight(void* datum) {
  if (head_ != nullptr && offRight() != 0) {
    qelTerminate(kReportFile, kInsertRightLine, "insertRight: offRight in non-empty list");
    return 0;
  }
  const bool wasOffLeft = offLeft() != 0;
  Node* node = new Node{nullptr, nullptr, datum};
  if (wasOffLeft) {
    linkBetween(nullptr, head_, node);
    moveLeft();
  } else {
    linkBetween(current_, current_->next, node);
  }
  return 1;
}

// The node goes before the cursor, which stays on its node. Off the right end the node is appended
// and the cursor moves off the right end again. Example: in an empty list the node becomes the
// only node, then moveRight leaves previous_ on it and current_ null.
int Linker::insertLeft(void* datum) {
  if (head_ != nullptr && offLeft() != 0) {
    qelTerminate(kReportFile, kInsertLeftLine, "insertLeft: offLeft in a non-empty list");
    return 0;
  }
  const bool wasOffRight = offRight() != 0;
  Node* node = new Node{nullptr, nullptr, datum};
  if (head_ == nullptr) {
    linkBetween(nullptr, nullptr, node);
  } else {
    linkBetween(previous_, current_, node);
  }
  if (wasOffRight) {
    moveRight();
  }
  return 1;
}

int Linker::insertAtEnd(void* datum) {
  // insertLeft from off the right end appends.
  if (offRight() == 0) {
    last();
    moveRight();
  }
  return insertLeft(datum);
}

int Linker::replace(void* datum) {
  if (current_ == nullptr) {
    qelTerminate(kReportFile, kReplaceLine, "Replace: Cursor points to 0");
    return 0;
  }
  // Storing the datum already held must not delete it first.
  if (current_->datum != datum) {
    deleteDatum(current_->datum);
    current_->datum = datum;
  }
  return 1;
}

void* Linker::item() const {
  if (current_ == nullptr) {
    qelTerminate(kReportFile, kItemLine, "Item: Attempted access through null pointer.");
    return nullptr;
  }
  return current_->datum;
}

// The cursor moves to the following node and previous_ stays, so removing the tail leaves the
// cursor off the right end. Removing the only node empties the list.
Linker::Node* Linker::unlinkNode() {
  Node* node = current_;
  if (node == nullptr) {
    qelTerminate(kReportFile, kUnlinkNodeLine, "unlinkNode: Unlink with NULL node.");
    return nullptr;
  }
  Node* after = node->next;
  Node* before = previous_;
  if (before != nullptr) {
    before->next = after;
  } else {
    head_ = after;
  }
  if (after != nullptr) {
    after->prev = before;
  }
  if (node == tail_) {
    // This is previous_, by the cursor invariant.
    tail_ = node->prev;
  }
  current_ = after;
  node->next = nullptr;
  node->prev = nullptr;
  return node;
}

// The datum goes back to the caller and is not passed to deleteDatum.
void* Linker::unlink() {
  if (current_ == nullptr) {
    qelTerminate(kReportFile, kUnlinkLine, "Unlink: Unlink with NULL node pointer.");
    return nullptr;
  }
  Node* node = unlinkNode();
  void* datum = node->datum;
  delete node;
  return datum;
}

int Linker::remove() {
  if (current_ == nullptr) {
    return 0;
  }
  Node* node = unlinkNode();
  void* datum = node->datum;
  delete node;
  deleteDatum(datum);
  return 1;
}

// The node is moved as it is, without allocating. Returns 0 for a cursor off the list or for the
// same list.
int Linker::moveCurrentToEnd(Linker& dest) {
  if (current_ == nullptr || &dest == this) {
    return 0;
  }
  Node* node = unlinkNode();
  // The cursor placement of dest.insertAtEnd(): off the right end first, then
  // a left insertion there, which leaves the cursor off the right end again.
  if (dest.offRight() == 0) {
    dest.last();
    dest.moveRight();
  }
  if (dest.head_ == nullptr) {
    dest.linkBetween(nullptr, nullptr, node);
  } else {
    dest.linkBetween(dest.previous_, dest.current_, node);
  }
  // This leaves dest's cursor off the right end, after the moved node.
  dest.moveRight();
  return 1;
}

void Linker::deleteAll() {
  Node* p = head_;
  // Detach the chain first so that a deleteDatum that looks at the list sees
  // it empty rather than half freed.
  head_ = tail_ = current_ = previous_ = nullptr;
  while (p != nullptr) {
    Node* next = p->next;
    void* datum = p->datum;
    delete p;
    deleteDatum(datum);
    p = next;
  }
}

// The destructor uses this, so data still in the list are not passed to deleteDatum there.
void Linker::freeNodes() {
  for (Node* p = head_; p != nullptr;) {
    Node* next = p->next;
    delete p;
    p = next;
  }
  head_ = tail_ = current_ = previous_ = nullptr;
}

// --- Walks for the typed lists -----------------------------------------------

int Linker::sameHead(const Linker& other) const { return head_ == other.head_ ? 1 : 0; }

void Linker::forEachDatum(DatumVisitor visit, void* context) const {
  for (const Node* p = head_; p != nullptr; p = p->next) {
    visit(p->datum, context);
  }
}

// The cursor lands on the first match. With no match it stays where it was.
int Linker::findFirst(DatumMatch match, const void* target) {
  for (Node* p = head_; p != nullptr; p = p->next) {
    if (match(p->datum, target) != 0) {
      current_ = p;
      previous_ = p->prev;
      return 1;
    }
  }
  return 0;
}

// Lists of different length differ. Two empty lists are equal.
int Linker::equalInStep(const Linker& other, DatumMatch eq) const {
  const Node* a = head_;
  const Node* b = other.head_;
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
    if (eq(a->datum, b->datum) == 0) {
      return 0;
    }
  }
  return a == nullptr && b == nullptr ? 1 : 0;
}
