// Piecewise reading of a long UTF-16 text (a Java String) through a small
// buffer.
//
// The text itself is out of reach (the JVM holds it); a caller-supplied
// copy(at, m, units) fetches units [at, at + m) into the buffer. Positions
// are std::size_t and a piece never reaches past the end, so no position
// arithmetic can wrap, whatever the length: the loops advance by the piece
// just read (at + m <= end) rather than by a fixed stride.
#ifndef QEL_BINDING_UTF16PIECES_H_
#define QEL_BINDING_UTF16PIECES_H_

#include <cstddef>

#include "binding/ModifiedUtf8.h"

namespace qel {

// Units per piece: large enough that the per-piece cost of a JNI copy is
// small beside the work on the units, small enough that a piece and its
// encoding (4 KiB + 6 KiB) sit in the first-level cache and on the stack.
constexpr std::size_t kPieceUnits = 2048;

// Calls copy(at, m, units) and then use(const char16_t* units, m) for
// consecutive pieces covering [begin, end), each of 1..capacity units, with
// units the caller's buffer of capacity units. Nothing is called when
// begin >= end.
template <class Copy, class Use>
void forEachUnitPiece(std::size_t begin, std::size_t end, char16_t* units, std::size_t capacity,
                      Copy&& copy, Use&& use) {
  std::size_t at = begin;
  while (at < end) {
    const std::size_t m = end - at < capacity ? end - at : capacity;
    copy(at, m, units);
    use(static_cast<const char16_t*>(units), m);
    at += m;  // at + m <= end: never wraps
  }
}

// Streams the modified UTF-8 of units [begin, end) to
// sink(const char* bytes, std::size_t size) in pieces of at most
// 3 * kPieceUnits bytes, each the encoding of whole units, with no heap
// block however long the text: for consumers that take text piecewise
// (digests).
template <class Copy, class Sink>
void forEachModifiedUtf8Piece(std::size_t begin, std::size_t end, Copy&& copy, Sink&& sink) {
  char16_t units[kPieceUnits];
  char bytes[3 * kPieceUnits];
  forEachUnitPiece(begin, end, units, kPieceUnits, copy, [&](const char16_t* piece, std::size_t m) {
    sink(static_cast<const char*>(bytes), utf16ToModifiedUtf8(piece, m, bytes));
  });
}

}  // namespace qel

#endif  // QEL_BINDING_UTF16PIECES_H_
