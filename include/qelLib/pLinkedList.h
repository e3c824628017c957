// pLinkedList<T>: a doubly linked list with one built-in cursor that owns the
// pointers it is given.
//
// Ownership
//   - insertLeft, insertRight, insertAtEnd and replace adopt the caller's
//     pointer itself (no copy) when they return 1; the list deletes it later.
//     When they return 0 (cursor contract broken, reported), the caller
//     keeps the pointer.
//   - item() lends the element; unlink() hands it to the caller.
//   - remove(), replace(), deleteAll() and the destructor delete the elements
//     they take out with `delete`, which for HashCntr also deletes its key and
//     data.
//   - listDiff() and moveToEnd() move elements between lists: the very
//     objects change owner, nothing is copied or deleted.
//   Not copyable: two lists must never own the same element.
//
// The cursor and the insertion rules are those of Linker (Linker.h). A call
// the cursor's state does not allow is reported through qelTerminate and
// changes nothing (item() and unlink() return null; the inserting members
// return 0).
//
// Comparison
//   Elements compare with T's operator== (for HashCntr: keys equal and data
//   equal). A null element is never dereferenced: it equals only another
//   null element.
//
// Invariants
//   - Every datum of the underlying Linker is a T* (possibly null) that this
//     list owns.
//
// This is the chain type of every MHashTable bucket. The library exports
// pLinkedList<HashCntr<MString, MString>>.
#ifndef QELLIB_PLINKEDLIST_H_
#define QELLIB_PLINKEDLIST_H_

#include "qelLib/HashCntr.h"
#include "qelLib/Linker.h"
#include "qelLib/MString.h"
#include "qelLib/qelExport.h"

template <class T>
class pLinkedList : public Linker {
 public:
  // Empty, cursor off the left end.
  pLinkedList() = default;
  pLinkedList(const pLinkedList&) = delete;
  pLinkedList& operator=(const pLinkedList&) = delete;
  // Deletes every element.
  ~pLinkedList() override;

  // Adopt p beside the cursor or at the end (see Linker.h); 1 when stored,
  // 0 when the cursor broke the contract (reported; p stays the caller's).
  int insertLeft(const T* p);
  int insertRight(const T* p);
  int insertAtEnd(const T* p);
  // Deletes the current element and adopts p in its place; 0 when there is
  // no current node (reported; p stays the caller's).
  int replace(const T* p);

  // The current element, still owned by the list; null (reported) when the
  // cursor is on no node.
  T* item() const;
  // Detaches the current element and hands it to the caller; the cursor
  // moves to the following node. Null (reported) when on no node.
  T* unlink();

  // Puts the cursor on the first element equal to c and returns 1; 0 with the
  // cursor unchanged when there is none.
  int member(const T& c);

  // 1 when both lists start at the same node: the same list, or both empty.
  virtual int same(const pLinkedList& other) const;
  // Element-wise equality in order; cursors are not moved.
  int operator==(const pLinkedList& other) const;
  int operator!=(const pLinkedList& other) const;

  // Moves every element of a that has no equal in b to the end of this list,
  // in a's order. Afterwards a holds only the elements also present in b, b's
  // contents are unchanged, and the three cursors stand on their first
  // elements. Quadratic in the two lengths. When a is this list nothing
  // changes. Returns *this.
  pLinkedList& listDiff(pLinkedList& a, pLinkedList& b);

  // Moves the current element to the end of dest without allocating: the
  // cursor of this list moves to the following node, dest's cursor ends off
  // its right end. 0 (and nothing moves) when there is no current node or
  // dest is this list.
  int moveToEnd(pLinkedList& dest);

 protected:
  // Deletes the element (null is ignored).
  void deleteDatum(void* datum) override;

 private:
  static int elementsEqual(const void* a, const void* b);
};

template <class T>
pLinkedList<T>::~pLinkedList() {
  deleteAll();
}

template <class T>
int pLinkedList<T>::insertLeft(const T* p) {
  return Linker::insertLeft(const_cast<T*>(p));
}

template <class T>
int pLinkedList<T>::insertRight(const T* p) {
  return Linker::insertRight(const_cast<T*>(p));
}

template <class T>
int pLinkedList<T>::insertAtEnd(const T* p) {
  return Linker::insertAtEnd(const_cast<T*>(p));
}

template <class T>
int pLinkedList<T>::replace(const T* p) {
  return Linker::replace(const_cast<T*>(p));
}

template <class T>
T* pLinkedList<T>::item() const {
  return static_cast<T*>(Linker::item());
}

template <class T>
T* pLinkedList<T>::unlink() {
  return static_cast<T*>(Linker::unlink());
}

template <class T>
int pLinkedList<T>::member(const T& c) {
  return findFirst(&elementsEqual, &c);
}

template <class T>
int pLinkedList<T>::same(const pLinkedList& other) const {
  return sameHead(other);
}

template <class T>
int pLinkedList<T>::operator==(const pLinkedList& other) const {
  if (count() != other.count()) {
    return 0;
  }
  if (same(other) != 0) {
    return 1;
  }
  return equalInStep(other, &elementsEqual);
}

template <class T>
int pLinkedList<T>::operator!=(const pLinkedList& other) const {
  return (*this == other) != 0 ? 0 : 1;
}

template <class T>
pLinkedList<T>& pLinkedList<T>::listDiff(pLinkedList& a, pLinkedList& b) {
  if (&a == this) {
    return *this;
  }
  a.first();
  while (a.offRight() == 0) {
    // A null element is looked for as a null element of b.
    if (b.findFirst(&elementsEqual, a.Linker::item()) != 0) {
      a.moveRight();
    } else {
      a.moveToEnd(*this);
    }
  }
  a.first();
  b.first();
  first();
  return *this;
}

template <class T>
int pLinkedList<T>::moveToEnd(pLinkedList& dest) {
  return moveCurrentToEnd(dest);
}

template <class T>
void pLinkedList<T>::deleteDatum(void* datum) {
  delete static_cast<T*>(datum);
}

template <class T>
int pLinkedList<T>::elementsEqual(const void* a, const void* b) {
  return qel::pointeeEqual(static_cast<const T*>(a), static_cast<const T*>(b));
}

// The library's instantiation, exported from the shared library.
extern template class QEL_EXPORT pLinkedList<HashCntr<MString, MString>>;

#endif  // QELLIB_PLINKEDLIST_H_
