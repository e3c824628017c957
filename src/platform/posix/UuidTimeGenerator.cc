// Time-based identifiers (RFC 4122 version 1) for systems whose own library
// offers none that is fast enough (libuuid asks its daemon over a socket for
// each one).
//
// Uniqueness within the process rests on the pair (clock sequence,
// timestamp): while the clock sequence stays the same, timestamps strictly
// increase; the sequence changes only when the clock goes back, and it never
// returns to a value already used (after all 16383 other values have been
// used, timestamps stop going back instead). The random node keeps this
// process apart from others, a forked child included (it chooses a new one).
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/SecureRandom.h"
#include "platform/UuidGenerator.h"

namespace qel::port {

namespace {

// 100-ns ticks from 1582-10-15 00:00 UTC (the Gregorian reform) to
// 1970-01-01 00:00 UTC.
constexpr std::uint64_t kGregorianToUnix = 0x01B21DD213814000ull;
constexpr std::uint64_t kTimestampLimit = 1ull << 60;
constexpr std::uint16_t kSequenceMask = 0x3FFF;
constexpr int kSequenceValues = 0x4000;

struct TimeState {
  bool ready;                // node and clock sequence chosen
  std::uint64_t lastRaw;     // last clock reading
  std::uint64_t lastIssued;  // last timestamp handed out
  std::uint64_t highWater;   // largest timestamp ever handed out
  std::uint16_t sequence;    // 14 bits
  int sequenceChanges;       // since the state was chosen
  std::uint8_t node[6];
};

// Guards gState. Uncontended, std::mutex costs a few nanoseconds, about as
// much as the clock reading; two threads generating at full speed mostly
// wait for each other, which is still far below a system call.
std::mutex gMutex;
TimeState gState{};
std::atomic<uuid_testing::TickSource> gTickSource{nullptr};

// The coarse clock costs a fifth of the precise one (6 ns against 30 here)
// and ticks every few milliseconds; identifiers within a tick count on, as
// the RFC provides for clocks coarser than 100 ns. Its tick must be short
// enough that counting on keeps timestamps near the time: otherwise the
// precise clock is used.
clockid_t chooseClock() {
#ifdef CLOCK_REALTIME_COARSE
  constexpr long kLongestTickNs = 20000000;  // 20 ms
  timespec res{};
  if (clock_getres(CLOCK_REALTIME_COARSE, &res) == 0 && res.tv_sec == 0 &&
      res.tv_nsec <= kLongestTickNs) {
    return CLOCK_REALTIME_COARSE;
  }
#endif
  return CLOCK_REALTIME;
}

std::uint64_t systemTicks() {
  static const clockid_t clock = chooseClock();
  timespec ts{};
  clock_gettime(clock, &ts);
  // A clock set before 1582 (or broken) reads as the earliest tick.
  const std::int64_t unixTicks = static_cast<std::int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
  if (unixTicks < -static_cast<std::int64_t>(kGregorianToUnix)) {
    return 0;
  }
  return kGregorianToUnix + static_cast<std::uint64_t>(unixTicks);
}

std::uint64_t readTicks() {
  const uuid_testing::TickSource source = gTickSource.load(std::memory_order_relaxed);
  return source != nullptr ? source() : systemTicks();
}

// Fork handlers: the child must not share the parent's node and sequence, or
// both would hand out the same identifiers.
void lockForFork() { gMutex.lock(); }
void unlockInParent() { gMutex.unlock(); }
void resetInChild() {
  gState.ready = false;
  gMutex.unlock();
}

// Caller holds gMutex.
bool chooseIdentity(TimeState& s) {
  static const bool forkHandlers =
      pthread_atfork(&lockForFork, &unlockInParent, &resetInChild) == 0;
  (void)forkHandlers;
  std::uint8_t r[8];
  if (!secureRandomBytes(r, sizeof r)) {
    return false;
  }
  std::memcpy(s.node, r, sizeof s.node);
  // Multicast bit: marks the node as not taken from a network card.
  s.node[0] |= 0x01;
  s.sequence = static_cast<std::uint16_t>(((r[6] << 8) | r[7]) & kSequenceMask);
  s.sequenceChanges = 0;
  s.lastRaw = 0;
  s.lastIssued = 0;
  s.highWater = 0;
  s.ready = true;
  return true;
}

}  // namespace

int createTimeUuid(Uuid* out) {
  std::uint64_t ts;
  std::uint16_t sequence;
  std::uint8_t node[6];
  {
    std::lock_guard<std::mutex> hold(gMutex);
    TimeState& s = gState;
    if (!s.ready && !chooseIdentity(s)) {
      return kUuidFailed;
    }
    // Read under the lock: a reading taken before another thread's would
    // otherwise look like the clock going back.
    const std::uint64_t raw = readTicks();
    if (raw < s.lastRaw && s.sequenceChanges < kSequenceValues - 1) {
      // The clock went back: a fresh sequence keeps the earlier times apart
      // from those already handed out.
      s.sequence = static_cast<std::uint16_t>((s.sequence + 1) & kSequenceMask);
      ++s.sequenceChanges;
      ts = raw;
    } else if (s.sequenceChanges < kSequenceValues - 1) {
      // Same clock tick (or counted ahead of it): count on.
      ts = std::max(raw, s.lastIssued + 1);
    } else {
      ts = std::max(raw, s.highWater + 1);
    }
    if (ts >= kTimestampLimit) {
      return kUuidFailed;
    }
    s.lastRaw = raw;
    s.lastIssued = ts;
    s.highWater = std::max(s.highWater, ts);
    sequence = s.sequence;
    std::memcpy(node, s.node, sizeof node);
  }
  out->data1 = static_cast<std::uint32_t>(ts);
  out->data2 = static_cast<std::uint16_t>(ts >> 32);
  out->data3 = static_cast<std::uint16_t>(((ts >> 48) & 0x0FFF) | 0x1000);
  out->data4[0] = static_cast<std::uint8_t>(((sequence >> 8) & 0x3F) | 0x80);
  out->data4[1] = static_cast<std::uint8_t>(sequence);
  std::memcpy(out->data4 + 2, node, sizeof node);
  return kUuidOk;
}

namespace uuid_testing {

void setTickSource(TickSource source) { gTickSource.store(source, std::memory_order_relaxed); }

void restartTimeGenerator() {
  std::lock_guard<std::mutex> hold(gMutex);
  gState.ready = false;
}

int clockSequenceChanges() {
  std::lock_guard<std::mutex> hold(gMutex);
  return gState.sequenceChanges;
}

}  // namespace uuid_testing

}  // namespace qel::port
