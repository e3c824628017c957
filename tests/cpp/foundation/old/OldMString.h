// OldMString: the library's one string type.
//
// An OldMString owns a heap block holding NUL-terminated narrow text in the
// process's multibyte code page (on Linux: the current locale's encoding,
// usually UTF-8). Lengths are byte counts; positions are character indices
// (a multibyte character counts as one position). Mutators return the object
// itself so that calls chain; searches return -1 for "not found".
//
// Ownership
//   The object owns its block; copies are deep; the destructor frees it.
//   cStr() hands out the block itself: valid until the next mutating call or
//   the destruction of the object. Allocation failure propagates as
//   std::bad_alloc; the object keeps its previous text when the failure
//   happens before the final assignment of an edit.
//
// Invariants
//   - Every block is capacity() + 1 bytes and zero-filled when allocated.
//   - length() <= capacity(). Growth is exact, never geometric.
//   - The block is absent only after compact() of an empty text; every member
//     treats a missing block as the empty text (length 0, cStr() null,
//     compare() -2, == never equal), and the next assignment, append, insert
//     or reserve allocates a fresh one.
//   - No length is cached: length() scans the text.
//
// Cost
//   Every member takes time linear in the text it reads and writes (and in
//   its arguments), whatever they hold, and makes at most one allocation:
//   searches make one pass (a pattern never makes the text be re-read per
//   position), replacements count and then build the result in one block,
//   removals and character replacements work in place. Positions are
//   character indices and no index is cached, so reaching position p walks p
//   characters from the front in a multibyte locale (a byte offset in a
//   single-byte one): a caller loop of find(x, p) over a long multibyte text
//   pays that walk per call. Growth is exact, so a loop of append() is
//   quadratic unless reserve() made room first.
//
// Thread safety: none; one thread at a time per object.
#ifndef QELLIB_OLDMSTRING_H_
#define QELLIB_OLDMSTRING_H_

#include <cstddef>
#include <iosfwd>

#include "qelLib/qelExport.h"

class OldMString {
 public:
  // Empty text, capacity 0, one-byte block.
  OldMString();
  // Copy of s; a null s gives the empty text. Capacity byteLength(s).
  OldMString(const char* s);  // NOLINT(google-explicit-constructor): exported API
  // Deep copy (empty when other has no block). Capacity byteLength(other).
  OldMString(const OldMString& other);
  // n copies of the single-byte character c; n <= 0 gives the empty text.
  OldMString(char c, int n);
  virtual ~OldMString();

  // --- Access and measurement -------------------------------------------
  // Bytes before the terminator; 0 without a block.
  int length() const;
  // Bytes of the complete characters of the text (a trailing incomplete
  // multibyte sequence is not counted).
  int byteLength() const;
  // Same for a plain string; 0 for null.
  static int byteLength(const char* s);
  int isEmpty() const;
  // The block itself (null only after compact() of an empty text).
  const char* cStr() const;
  // Bytes of text the block can hold, not counting the terminator.
  int capacity() const;
  // First byte of the character at index i; NUL when out of range.
  char charAt(int i) const;
  char operator[](int i) const;
  // 31-bit hash used by the hash table to place keys.
  int hashValue() const;

  // --- Whole-value operations (return *this) ------------------------------
  OldMString& operator=(const OldMString& s);
  // The text is emptied first, so a null s leaves it empty.
  OldMString& operator=(const char* s);
  OldMString& append(const char* s);
  OldMString& append(char c);
  OldMString& operator+=(const char* s);
  OldMString& operator+=(char c);
  OldMString& prepend(const char* s);
  OldMString& prepend(char c);
  // First byte set to NUL; block and capacity kept.
  OldMString& clear();
  // Grows the block to hold n bytes of text; never shrinks.
  OldMString& reserve(int n);
  // Shrinks the block to exactly length() + 1 bytes; frees it when empty.
  OldMString& compact();
  OldMString& toLower();
  OldMString& trimLeft();
  OldMString& trimRight();
  OldMString& reverse();

  // --- Positional editing ------------------------------------------------
  // pos < 0 or null s: nothing; pos 0: prepend; pos >= length(): append.
  OldMString& insert(int pos, const char* s);
  OldMString& insert(int pos, char c);
  // Removes count characters from start (see the class notes for limits).
  OldMString& erase(int start, int count);
  // erase(i, 1) then insert(i, c), for 0 <= i < length().
  OldMString& setCharAt(char c, int i);
  // Each returns the number of characters removed or replaced. A character
  // matches when its first byte is c (from); the characters are those of the
  // text before the call. The block is kept: a character is replaced by the
  // single byte `to`, or removed when `to` is NUL.
  int removeAll(char c);
  int replaceAll(char from, char to);
  // Replaces every occurrence of from by to, left to right, never searching
  // inserted text. An occurrence starts at a character; the text after it is
  // read from its end. The block is kept when the result fits it, otherwise
  // an exact one replaces it.
  int replaceAll(const char* from, const char* to);

  // --- Extraction (new objects; *this unchanged) ---------------------------
  // count characters from start (all to the end for count 0); empty for a
  // negative argument or a start beyond the text. The result has room for its
  // characters as double-byte ones (exactly its bytes for count 0).
  OldMString substring(int start, int count) const;
  OldMString left(int n) const;
  OldMString right(int n) const;

  // --- Search and comparison -----------------------------------------------
  // Index of the first match at or after from; -1 when none. A null s never
  // matches; an empty s matches at from.
  int find(const char* s, int from = 0) const;
  int find(char c, int from = 0) const;
  // Sign of the locale collation comparison; -2 when either side is missing.
  int compare(const char* s) const;
  // compare() of lower-cased copies; a missing side counts as empty.
  int compareNoCase(const char* s) const;

 private:
  // Replaces the block by a zeroed one of cap + 1 bytes holding the current
  // text (which must fit).
  void regrow(int cap);
  // n bytes of s (n <= cap) in a fresh zeroed block of cap + 1 bytes.
  OldMString(int cap, const char* s, std::size_t n);

  char* text_;
  int capacity_;
};

// 1 when both texts exist and are byte-for-byte equal; never equal to a
// missing block or a null pointer.
int operator==(const OldMString& a, const char* b);
int operator==(const OldMString& a, const OldMString& b);
int operator!=(const OldMString& a, const char* b);

OldMString operator+(const OldMString& a, const char* b);
OldMString operator+(const OldMString& a, const OldMString& b);
OldMString operator+(const char* a, const OldMString& b);
OldMString operator+(const OldMString& a, char b);
OldMString operator+(char a, const OldMString& b);

// Writes the text (nothing for a missing block).
std::ostream& operator<<(std::ostream& os, const OldMString& s);

#endif  // QELLIB_OLDMSTRING_H_
