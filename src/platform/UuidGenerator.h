// The platform's generator of new 128-bit unique identifiers.
//
// Callers open the generator library once (loadUuidLibrary) and look up the
// generating function of the kind they want (findUuidGenerator); the library
// is never unloaded, so the function stays valid for the life of the process.
//
// On Windows these are rpcrt4's UuidCreateSequential and UuidCreate. On POSIX
// systems the library is this one and the generators are our own:
//   - time-based (RFC 4122 version 1): 100-ns units since 1582-10-15 read
//     from a clock that may tick more coarsely (a few milliseconds), a
//     random 14-bit clock sequence and a random 48-bit node with the
//     multicast bit set, both chosen once per process (again after fork).
//     Timestamps are handed out strictly increasing under a lock; several
//     identifiers within one clock tick count on past it. When the clock
//     goes back, the clock sequence changes and timestamps follow the clock;
//     once every other clock sequence has been used that way, timestamps no
//     longer go back at all, so one process never repeats an identifier.
//   - random (RFC 4122 version 4): 122 bits from the kernel's random source,
//     read in blocks and used once each (a forked child discards the parent's
//     unused block).
// Both take one uncontended mutex per identifier and never allocate.
#ifndef QEL_PLATFORM_UUIDGENERATOR_H_
#define QEL_PLATFORM_UUIDGENERATOR_H_

#include <cstdint>

namespace qel::port {

// An identifier in host byte order, laid out as RFC 4122 and the platform's
// UUID type: time_low, time_mid, time_hi_and_version, then clock sequence
// (two bytes) and node (six bytes).
struct Uuid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};

// What a generator returns: kUuidOk with a new identifier in *out, anything
// else when it could not make one (*out is then unspecified).
constexpr int kUuidOk = 0;
constexpr int kUuidFailed = -1;
using UuidCreateFn = int (*)(Uuid* out);

// Opens the library that provides the generators; false when it is not
// available. Repeated calls are cheap.
bool loadUuidLibrary();

// The generator of the opened library: the time-based (sequential) kind when
// `sequential` is true, else the plain kind. Null when the library does not
// provide it.
UuidCreateFn findUuidGenerator(bool sequential);

// The POSIX generators themselves (what findUuidGenerator hands out there).
int createTimeUuid(Uuid* out);
int createRandomUuid(Uuid* out);

namespace uuid_testing {

// While true, loadUuidLibrary() fails as if the library were missing.
void simulateMissingLibrary(bool missing);

// The clock of the time-based generator, in 100-ns ticks since 1582-10-15
// 00:00 UTC. nullptr restores the system clock.
using TickSource = std::uint64_t (*)();
void setTickSource(TickSource source);

// Forgets the time-based generator's state, as a forked child does: the next
// identifier chooses a new node and clock sequence.
void restartTimeGenerator();

// The number of times the time-based generator has changed its clock
// sequence since its state was last chosen.
int clockSequenceChanges();

}  // namespace uuid_testing

}  // namespace qel::port

#endif  // QEL_PLATFORM_UUIDGENERATOR_H_
