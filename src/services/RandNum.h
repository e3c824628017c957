// RandNum: bounded pseudo-random 32-bit integers.
//
// Every engine draws from one process-wide subtractive generator (55 words,
// lag 31, seeded from the wall clock), held under qel::randomMutex(). Each
// engine keeps its own limits: a draw lies in [lower, upper - 1], compared
// and computed as unsigned 32-bit values (so limit(-5, 5) read as signed
// gives -5 ... 4 after its report).
//
// A limit setting that leaves upper <= lower (unsigned) is reported through
// qelTerminate and stored all the same. While both limits are equal there is
// nothing to draw from: rVal() returns the lower limit and leaves the shared
// generator untouched.
//
// One engine belongs to one thread at a time (its limits are not locked);
// any number of engines may draw concurrently.
#ifndef QEL_SERVICES_RANDNUM_H_
#define QEL_SERVICES_RANDNUM_H_

#include <cstdint>

namespace qel {

class RandNum {
 public:
  // Seeds the shared generator when it has never been seeded; limits 0 and
  // 0xFFFFFFFF.
  RandNum();
  virtual ~RandNum();

  RandNum& limit(std::uint32_t lower, std::uint32_t upper);
  RandNum& lower(std::uint32_t value);
  RandNum& upper(std::uint32_t value);
  // Reseeds the shared generator from the clock when force is 1 or when it
  // has never been seeded; any other force value leaves it alone.
  RandNum& seed(int force);
  // One draw from the shared generator, the unsigned result read as signed.
  std::int32_t rVal();

 private:
  std::uint32_t range_;
  std::uint32_t lower_;
  std::uint32_t upper_;
};

namespace randnum_internal {

// The clock the seed is read from (seconds since 1970 with a fraction).
// Tests install a fixed one; nullptr restores the wall clock.
using SecondsSource = double (*)();
void setSecondsSource(SecondsSource source);

// The seed derived from a clock reading: x = 5723 * whole seconds, minus x
// rounded down to four decimals of its logarithm, modulo 2^32.
std::uint32_t seedValue(double seconds);

}  // namespace randnum_internal

}  // namespace qel

#endif  // QEL_SERVICES_RANDNUM_H_
