#include "services/RandNum.h"

#include <atomic>
#include <cmath>
#include <cstddef>

#include "foundation/FieldFormat.h"
#include "foundation/GlobalMutexes.h"
#include "foundation/MutexLock.h"
#include "qelLib/qelTerminate.h"

namespace qel {

namespace {

constexpr const char* kReportFile = "w:\\CPP\\Src\\core\\qelLib\\RandNum";
constexpr const char* kRangeMessage = "Upper limit must exceed lower limit";

constexpr int kTableSize = RandNum::kTableWords;
constexpr int kLag = RandNum::kLag;

// The one generator of the process. Zero-initialised before any constructor
// runs; every field is read and written only under randomMutex(), here or by
// a holder outside C++ (sharedGenerator()). `next` and `partner` stay kLag
// apart (mod kTableSize).
struct Generator {
  std::uint32_t lagTable[kTableSize];
  std::int32_t next;
  std::int32_t partner;
  std::int32_t seeded;
};
static_assert(offsetof(Generator, next) == RandNum::kNextWord * sizeof(std::uint32_t) &&
                  offsetof(Generator, partner) == RandNum::kPartnerWord * sizeof(std::uint32_t),
              "the layout sharedGenerator() describes");

Generator gGenerator{};

std::atomic<randnum_internal::SecondsSource> gSecondsSource{nullptr};

double readSeconds() {
  const randnum_internal::SecondsSource source = gSecondsSource.load(std::memory_order_relaxed);
  return source != nullptr ? source() : currentTimeSeconds();
}

// Caller holds randomMutex().
void seedTable(Generator& g, std::uint32_t s) {
  g.seeded = 1;
  g.lagTable[kTableSize - 1] = s;
  // 21 is prime to 55, so the walk writes every index once.
  std::uint32_t mj = s;
  std::uint32_t mk = 1;
  for (int k = 0; k < kTableSize; ++k) {
    g.lagTable[(21 * k) % kTableSize] = mk;
    const std::uint32_t following = mj - mk;
    mj = mk;
    mk = following;
  }
  for (int round = 0; round < 4; ++round) {
    for (int j = 0; j < kTableSize; ++j) {
      g.lagTable[j] -= g.lagTable[(j + kLag) % kTableSize];
    }
  }
  g.next = 0;
  g.partner = kLag;
}

// The indexes are also written by code outside C++ (sharedGenerator()): an
// index outside the table, whatever put it there, restarts at 0 rather than
// reaching past the table.
std::int32_t following(std::int32_t index) {
  return index >= 0 && index < kTableSize - 1 ? index + 1 : 0;
}

// Caller holds randomMutex().
std::uint32_t nextWord(Generator& g) {
  g.next = following(g.next);
  g.partner = following(g.partner);
  const std::uint32_t v = g.lagTable[g.next] - g.lagTable[g.partner];
  g.lagTable[g.next] = v;
  return v;
}

}  // namespace

RandNum::RandNum() : range_(0xFFFFFFFFu), lower_(0), upper_(0xFFFFFFFFu) { seed(0); }

RandNum::~RandNum() = default;

RandNum& RandNum::limit(std::uint32_t lower, std::uint32_t upper) {
  if (upper <= lower) {
    qelTerminate(kReportFile, 70, kRangeMessage);
  }
  lower_ = lower;
  upper_ = upper;
  range_ = upper - lower;
  return *this;
}

RandNum& RandNum::lower(std::uint32_t value) {
  if (value >= upper_) {
    qelTerminate(kReportFile, 82, kRangeMessage);
  }
  lower_ = value;
  range_ = upper_ - value;
  return *this;
}

RandNum& RandNum::upper(std::uint32_t value) {
  if (value <= lower_) {
    qelTerminate(kReportFile, 93, kRangeMessage);
  }
  upper_ = value;
  range_ = value - lower_;
  return *this;
}

RandNum& RandNum::seed(int force) {
  // Computed before the lock: the clock and the logarithms need no guard.
  const std::uint32_t s = randnum_internal::seedValue(readSeconds());
  MutexLock hold(randomMutex());
  if (force == 1 || gGenerator.seeded == 0) {
    seedTable(gGenerator, s);
  }
  return *this;
}

std::int32_t RandNum::rVal() {
  if (range_ == 0) {
    return static_cast<std::int32_t>(lower_);
  }
  return static_cast<std::int32_t>(lower_ + nextShared() % range_);
}

std::uint32_t RandNum::nextShared() {
  MutexLock hold(randomMutex());
  return nextWord(gGenerator);
}

RandNum::SharedGenerator RandNum::sharedGenerator() {
  return {reinterpret_cast<std::uint32_t*>(&gGenerator), sizeof gGenerator,
          sharedLockWord(randomMutex())};
}

void RandNum::wakeAfterSharedRelease() { qel::wakeAfterSharedRelease(randomMutex()); }

namespace randnum_internal {

void setSecondsSource(SecondsSource source) {
  gSecondsSource.store(source, std::memory_order_relaxed);
}

std::uint32_t seedValue(double seconds) {
  // Whole seconds; a reading no clock can give (negative, huge, NaN) counts
  // as 0 rather than overflowing the conversion.
  const bool usable = seconds >= 0.0 && seconds < 9.0e18;
  const auto t = usable ? static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds)) : 0u;
  const std::uint32_t x = 5723u * t;
  if (x == 0) {
    return 0;  // no logarithm
  }
  const auto n = static_cast<int>(std::log10(static_cast<double>(x)) * 10000.0);
  // Through int64: the power may round to just above 2^32 - 1.
  const auto y = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::pow(10.0, n * 0.0001)));
  return x - y;
}

}  // namespace randnum_internal

}  // namespace qel
