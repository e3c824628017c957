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

#include <atomic>
#include <cstddef>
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

  // The limits as they are stored (for a caller that draws itself).
  std::uint32_t lowerLimit() const { return lower_; }
  std::uint32_t upperLimit() const { return upper_; }

  // The next word of the shared generator, under its lock: what rVal()
  // reduces to the limits.
  static std::uint32_t nextShared();

  // The shared generator, for a caller outside C++ that draws from it itself
  // (the Java binding, which so needs no call into the library per draw).
  // `words` are the generator's 32-bit words in the machine's byte order:
  //   0 .. kTableWords - 1   the lagged table
  //   kNextWord              the index last drawn
  //   kPartnerWord           its partner, kLag ahead (mod kTableWords)
  // A draw, while holding the lock: advance both indexes by one (mod
  // kTableWords), store table[next] - table[partner] at table[next] and
  // return it. The lock is taken through `lockWord` under the rules of
  // port::RecursiveLock::sharedWord(), with wakeAfterSharedRelease() after a
  // release that found 2. lockWord is nullptr when the platform's lock
  // cannot be shared: draw through nextShared() then. The generator is
  // seeded once any engine has been constructed.
  struct SharedGenerator {
    std::uint32_t* words;
    std::size_t size;  // in bytes
    std::atomic<std::uint32_t>* lockWord;
  };
  static constexpr int kTableWords = 55;
  static constexpr int kLag = 31;
  static constexpr int kNextWord = kTableWords;
  static constexpr int kPartnerWord = kTableWords + 1;
  static SharedGenerator sharedGenerator();
  static void wakeAfterSharedRelease();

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
