// The lowest set bit of a mask, as the vectorised byte searches read their
// compare masks.
#ifndef QEL_FOUNDATION_BITSCAN_H_
#define QEL_FOUNDATION_BITSCAN_H_

namespace qel {

// The index of the lowest set bit of v; v must not be 0.
inline int lowestBit(unsigned v) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_ctz(v);
#else
  int i = 0;
  for (; (v & 1U) == 0; v >>= 1) ++i;
  return i;
#endif
}

}  // namespace qel

#endif  // QEL_FOUNDATION_BITSCAN_H_
