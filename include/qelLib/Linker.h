// Linker: the untyped engine of the library's doubly linked lists.
//
// A Linker keeps a chain of nodes, each carrying one untyped datum pointer,
// and one built-in cursor. It implements every structural operation (insert
// beside the cursor, append, replace, unlink, walk, clear); the class
// templates LinkedList<T> (stores copies) and pLinkedList<T> (adopts
// pointers) give the datum a type and an ownership rule through
// deleteDatum(). Linker itself is abstract.
//
// The cursor
//   The cursor is in exactly one of three states:
//
//     state               current node   node left of the cursor  predicate
//     on a node           set            the current node's prev  offList() 0
//     off the left end    none           none                     offLeft() 1
//     off the right end   none           the tail                 offRight() 1
//
//   An empty list counts as both off the left and off the right end.
//
//     first()      on the head (off-left when empty).
//     last()       on the tail (stays empty when empty).
//     moveRight()  off-left -> head; on a node -> its next (off-right after
//                  the tail); off-right -> no change.
//     moveLeft()   off-right -> tail; on a node -> its prev (off-left before
//                  the head); off-left -> no change.
//
//   The cursor belongs to the list object, so two walks over one list at once
//   disturb each other. The usual walk:
//     for (list.first(); !list.offRight(); list.moveRight()) use(list.item());
//
// Insertion beside the cursor (the typed forms are in the derived classes)
//   insertRight  on a node: after it, cursor stays on it. Off-left or empty:
//                the new node becomes the head, cursor off-left.
//                Off the right end of a non-empty list: contract violation.
//   insertLeft   on a node: before it, cursor stays on it. Off-right or
//                empty: appended, cursor off-right. Off the left end of a
//                non-empty list: contract violation.
//   insertAtEnd  always appends; the cursor ends off the right end.
//
// Removal
//   remove()     deletes the current node and its datum; the cursor moves to
//                the following node (off-right after the tail). No current
//                node: nothing happens.
//   unlink()     (typed forms in the derived classes) detaches the current
//                node and hands its datum to the caller, who owns it from
//                then on; the cursor moves as for remove().
//   deleteAll()  deletes every node and datum; the list is empty.
//
// Contract violations
//   replace, insertRight, insertLeft, item and unlink through a cursor that
//   does not allow them are reported through qelTerminate (file argument
//   "w:\CPP\Src\core\qelLib\Linker") and the call then returns without
//   changing the list: item() and unlink() return null, the inserting members
//   return 0 and leave the datum with the caller.
//
// Invariants
//   - head and tail are both null or both set; head's prev and tail's next
//     are null; walking next from head reaches tail.
//   - When the cursor is on a node, the node left of the cursor is that
//     node's prev. Off the right end it is the tail; off the left end null.
//   - Every datum stored is owned by the list (deleted through deleteDatum)
//     until unlink() hands it out.
//
// Not copyable. One thread at a time per list, including read-only calls
// that move the cursor.
#ifndef QELLIB_LINKER_H_
#define QELLIB_LINKER_H_

#include "qelLib/qelExport.h"

class QEL_EXPORT Linker {
 public:
  Linker(const Linker&) = delete;
  Linker& operator=(const Linker&) = delete;
  // The derived destructor clears the list; this one only frees nodes left
  // behind by a derived class that did not (their data are not touched).
  virtual ~Linker();

  // "Linker". The same pointer on every call.
  virtual const char* className() const;
  // 1 when name is the very pointer className() returns; no text comparison.
  virtual int isA(const char* name) const;

  // --- Cursor movement: each returns 1 when the cursor ends on a node --------
  virtual int first();
  virtual int last();
  int moveRight();
  int moveLeft();

  // --- Cursor and list predicates (1 or 0) ---------------------------------
  virtual int atLast() const;
  virtual int atFirst() const;
  int isEmpty() const;
  int offLeft() const;
  int offRight() const;
  int offList() const;

  // Number of nodes, counted by walking the chain.
  int count() const;

  // Deletes the current node and its datum; 1 when there was one, else 0
  // (silently: no report).
  int remove();
  // Deletes every node and datum, head to tail; the list is empty afterwards.
  void deleteAll();

 protected:
  Linker();

  // Disposes of a datum the list owns. Called for every datum removed by
  // remove(), replace() and deleteAll(); never for a datum unlink() hands out.
  virtual void deleteDatum(void* datum) = 0;

  // Untyped forms used by the derived templates. The inserting members and
  // replace() return 1 when the list took the datum, 0 when the cursor broke
  // the contract (reported; the datum stays with the caller).
  int insertRight(void* datum);
  int insertLeft(void* datum);
  int insertAtEnd(void* datum);
  int replace(void* datum);
  // The current datum (the list keeps it); null after a report.
  void* item() const;
  // Detaches the current node, frees it and returns its datum (now the
  // caller's); null after a report.
  void* unlink();

  // Moves the current node, datum and all, to the end of dest as
  // unlink() followed by dest.insertAtEnd() would, but without freeing and
  // allocating a node, so it cannot fail. No current node: nothing happens
  // and 0 is returned. dest must not be this list.
  int moveCurrentToEnd(Linker& dest);

  // 1 when both lists start at the same node (the same list, or both empty).
  int sameHead(const Linker& other) const;

  using DatumVisitor = void (*)(const void* datum, void* context);
  using DatumMatch = int (*)(const void* datum, const void* target);
  // Calls visit for each datum from head to tail; the cursor is not used.
  void forEachDatum(DatumVisitor visit, void* context) const;
  // Walks from the head; on the first datum for which match is non-zero puts
  // the cursor on it and returns 1. Otherwise 0, cursor unchanged.
  int findFirst(DatumMatch match, const void* target);
  // Walks both chains in step from their heads while eq holds; 1 when every
  // pair matched and both ended together. Cursors are not used.
  int equalInStep(const Linker& other, DatumMatch eq) const;

 private:
  struct Node;

  // Links a new node holding datum between left and right (either may be
  // null) and fixes head, tail and the cursor.
  void linkBetween(Node* left, Node* right, Node* node);
  // Detaches the current node and returns it; the cursor moves to the
  // following node. Reports and returns null when there is none.
  Node* unlinkNode();
  void freeNodes();

  Node* head_;
  Node* tail_;
  Node* current_;
  Node* previous_;
};

#endif  // QELLIB_LINKER_H_
