// LinkedList<T>: a doubly linked list with one built-in cursor that owns its
// elements by value.
//
// Ownership
//   - Every insertion (insertLeft, insertRight, insertAtEnd, replace) stores a
//     fresh heap copy of the argument; both the `const T&` and the `const T*`
//     overloads copy, neither keeps the caller's object. A null `const T*`
//     is copied as a default-constructed T (the empty text for MString).
//   - item() lends the list's own element: valid until that element is
//     removed, replaced or unlinked, or the list is cleared or destroyed.
//   - unlink() hands the element to the caller, who must delete it.
//   - remove(), replace(), deleteAll() and the destructor delete the elements
//     they take out.
//   - Copies (copy constructor, operator=, deepCopy) are deep: each element
//     is copied with T's copy constructor.
//
// The cursor and the insertion rules are those of Linker (Linker.h): read
// that header for the cursor states and what each movement does. A call the
// cursor's state does not allow is reported through qelTerminate and changes
// nothing (item() and unlink() return null; the inserting members return 0
// and keep no copy).
//
// Invariants
//   - Every datum of the underlying Linker is a non-null T that this list
//     allocated with new and owns.
//   - No two nodes share an element; no element is shared with a caller
//     except through the pointer item() lends.
//
// T needs a copy constructor, a default constructor and an operator== whose
// result converts to bool. The library exports LinkedList<MString>.
#ifndef QELLIB_LINKEDLIST_H_
#define QELLIB_LINKEDLIST_H_

#include <memory>

#include "qelLib/Linker.h"
#include "qelLib/MString.h"
#include "qelLib/qelExport.h"

template <class T>
class LinkedList : public Linker {
 public:
  // Empty, cursor off the left end.
  LinkedList() = default;
  // Copies of all of other's elements in order; cursor on the first.
  LinkedList(const LinkedList& other);
  // Deletes every element.
  ~LinkedList() override;

  // Unless same(other): deletes every element, appends copies of other's
  // elements in order and puts the cursor on the first. Returns *this.
  // (Assigning between two empty lists changes nothing, not even the cursor.)
  LinkedList& operator=(const LinkedList& other);
  LinkedList& deepCopy(const LinkedList& other);
  // A new heap list with copies of all elements, cursor on its first. The
  // caller owns it.
  LinkedList* deepCopy() const;

  // Insert a copy beside the cursor or at the end (see Linker.h); 1 when
  // stored, 0 when the cursor broke the contract (reported).
  int insertLeft(const T& value);
  int insertLeft(const T* value);
  int insertRight(const T& value);
  int insertRight(const T* value);
  int insertAtEnd(const T& value);
  int insertAtEnd(const T* value);
  // Deletes the current element and stores a copy of value in its place;
  // 0 when there is no current node (reported).
  int replace(const T& value);
  int replace(const T* value);

  // The current element, still owned by the list; null (reported) when the
  // cursor is on no node.
  T* item() const;
  // Detaches the current element and hands it to the caller; the cursor
  // moves to the following node. Null (reported) when on no node.
  T* unlink();

  // Puts the cursor on the first element equal to value and returns 1; 0 with
  // the cursor unchanged when there is none.
  int member(const T& value);

  // 1 when both lists start at the same node: the same list, or both empty.
  virtual int same(const LinkedList& other) const;
  // Element-wise equality in order; cursors are not moved. Lists of
  // different lengths are unequal without comparing elements.
  int operator==(const LinkedList& other) const;
  int operator!=(const LinkedList& other) const;

 protected:
  // Deletes the element (null is ignored).
  void deleteDatum(void* datum) override;

 private:
  // Stores copy through insert, deleting it when the list refuses it or the
  // node cannot be allocated.
  template <class Insert>
  int store(const T* value, Insert insert);
  void appendCopiesOf(const LinkedList& other);

  static int elementsEqual(const void* a, const void* b);
};

template <class T>
LinkedList<T>::LinkedList(const LinkedList& other) : Linker() {
  try {
    appendCopiesOf(other);
  } catch (...) {
    // The destructor does not run for a half-built list: free the copies.
    deleteAll();
    throw;
  }
  first();
}

template <class T>
LinkedList<T>::~LinkedList() {
  deleteAll();
}

template <class T>
LinkedList<T>& LinkedList<T>::operator=(const LinkedList& other) {
  if (same(other) == 0) {
    deleteAll();
    appendCopiesOf(other);
    first();
  }
  return *this;
}

template <class T>
LinkedList<T>& LinkedList<T>::deepCopy(const LinkedList& other) {
  return *this = other;
}

template <class T>
LinkedList<T>* LinkedList<T>::deepCopy() const {
  return new LinkedList(*this);
}

template <class T>
template <class Insert>
int LinkedList<T>::store(const T* value, Insert insert) {
  std::unique_ptr<T> copy(value != nullptr ? new T(*value) : new T());
  if (insert(copy.get()) == 0) {
    return 0;
  }
  static_cast<void>(copy.release());  // the list owns it now
  return 1;
}

template <class T>
int LinkedList<T>::insertLeft(const T& value) {
  return insertLeft(&value);
}

template <class T>
int LinkedList<T>::insertLeft(const T* value) {
  return store(value, [this](T* p) { return Linker::insertLeft(p); });
}

template <class T>
int LinkedList<T>::insertRight(const T& value) {
  return insertRight(&value);
}

template <class T>
int LinkedList<T>::insertRight(const T* value) {
  return store(value, [this](T* p) { return Linker::insertRight(p); });
}

template <class T>
int LinkedList<T>::insertAtEnd(const T& value) {
  return insertAtEnd(&value);
}

template <class T>
int LinkedList<T>::insertAtEnd(const T* value) {
  return store(value, [this](T* p) { return Linker::insertAtEnd(p); });
}

template <class T>
int LinkedList<T>::replace(const T& value) {
  return replace(&value);
}

template <class T>
int LinkedList<T>::replace(const T* value) {
  return store(value, [this](T* p) { return Linker::replace(p); });
}

template <class T>
T* LinkedList<T>::item() const {
  return static_cast<T*>(Linker::item());
}

template <class T>
T* LinkedList<T>::unlink() {
  return static_cast<T*>(Linker::unlink());
}

template <class T>
int LinkedList<T>::member(const T& value) {
  return findFirst(&elementsEqual, &value);
}

template <class T>
int LinkedList<T>::same(const LinkedList& other) const {
  return sameHead(other);
}

template <class T>
int LinkedList<T>::operator==(const LinkedList& other) const {
  if (count() != other.count()) {
    return 0;
  }
  if (same(other) != 0) {
    return 1;
  }
  return equalInStep(other, &elementsEqual);
}

template <class T>
int LinkedList<T>::operator!=(const LinkedList& other) const {
  return (*this == other) != 0 ? 0 : 1;
}

template <class T>
void LinkedList<T>::deleteDatum(void* datum) {
  delete static_cast<T*>(datum);
}

template <class T>
void LinkedList<T>::appendCopiesOf(const LinkedList& other) {
  other.forEachDatum(
      [](const void* datum, void* self) {
        static_cast<LinkedList*>(self)->insertAtEnd(static_cast<const T*>(datum));
      },
      this);
}

// Elements are never null in a list that only stores copies; the checks keep
// a comparison from following a null pointer all the same.
template <class T>
int LinkedList<T>::elementsEqual(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) {
    return a == b ? 1 : 0;
  }
  return *static_cast<const T*>(a) == *static_cast<const T*>(b) ? 1 : 0;
}

// The library's instantiation, exported from the shared library.
extern template class QEL_EXPORT LinkedList<MString>;

#endif  // QELLIB_LINKEDLIST_H_
