// Walking the characters of a code set: one scanner shared by every
// platform, given the code set once (CodeSet.h says which it is).
//
// Rules, whatever the code set:
//   - A byte that does not start a valid character is a character of one
//     byte, so every walk makes progress.
//   - A valid prefix cut short by the end (the terminator, or the end of a
//     counted text) is an incomplete sequence: stepped over byte by byte,
//     never counted by bytesInChars().
//   - UTF-8 is decoded strictly: overlong forms, UTF-16 surrogates
//     (ED A0..BF) and code points above U+10FFFF are invalid.
//   - No function reads past the terminator (or past a counted end).
//
// The bulk walks (advance, advanceTo) step exactly as repeated next() calls
// would, skipping runs of ASCII and of valid UTF-8 many bytes at a time.
#ifndef QEL_PLATFORM_CHARSCAN_H_
#define QEL_PLATFORM_CHARSCAN_H_

#include <cstddef>
#include <cstdint>

#include "platform/CodeSet.h"

namespace qel::port {

enum class CharKind {
  kEnd,        // at the terminator (or the end of a counted text)
  kValid,      // a complete character
  kInvalid,    // a byte that starts no character: one character of one byte
  kIncomplete  // a valid prefix cut short by the end
};

struct CharScanResult {
  int width;  // 0 at the end, 1 for invalid or incomplete bytes
  CharKind kind;
};

// The character at p in code set cs, reading p[i] only for i < avail and
// stopping at a zero byte.
CharScanResult scanChar(const char* p, const CodeSet& cs, std::size_t avail = SIZE_MAX);

// A walker over texts in one code set, fixed when it is made: make one per
// operation (the locale is then asked once, not once per character).
class CharScanner {
 public:
  CharScanner() : CharScanner(currentCodeSet()) {}
  explicit CharScanner(const CodeSet& cs) : cs_(cs) {}

  CodeSetKind kind() const { return cs_.kind; }
  bool singleByte() const { return cs_.kind == CodeSetKind::kSingleByte; }
  const CodeSet& codeSet() const { return cs_; }

  CharScanResult scan(const char* p) const { return scanChar(p, cs_); }
  // Bytes of the character at p: 0 at the terminator.
  int width(const char* p) const { return scan(p).width; }
  // The next character after p (p itself at the terminator).
  const char* next(const char* p) const { return p + width(p); }
  // The start of the character before p, never before start.
  const char* prev(const char* start, const char* p) const;
  // Bytes of the first n complete characters of s.
  std::size_t bytesInChars(const char* s, std::size_t n) const;

  // Steps over up to n characters from the character start p, stopping at
  // the terminator; *stepped (when not null) receives how many.
  const char* advance(const char* p, std::int64_t n, std::int64_t* stepped = nullptr) const;
  // Steps over characters from the character start p while the position is
  // before q (q at most the terminator's position): returns the first
  // character start at or after q and adds the characters stepped to
  // *stepped.
  const char* advanceTo(const char* p, const char* q, std::int64_t* stepped) const;
  // Characters of the terminated text s.
  std::int64_t count(const char* s) const;
  // The end of the longest stretch of [p, end) made of valid characters whose
  // widths follow from their first bytes alone (UTF-8: every valid one;
  // single-byte code sets: all of it; other code sets: none, p itself). p is
  // a character start and end the terminator's position.
  const char* wellFormed(const char* p, const char* end) const;

 private:
  CodeSet cs_;
};

}  // namespace qel::port

#endif  // QEL_PLATFORM_CHARSCAN_H_
