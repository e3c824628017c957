// On POSIX systems the generators live in this library, so "loading" it
// cannot fail except when a test says so.
#include <atomic>

#include "platform/UuidGenerator.h"

namespace qel::port {

namespace {

std::atomic<bool> gSimulateMissing{false};

}  // namespace

bool loadUuidLibrary() { return !gSimulateMissing.load(std::memory_order_relaxed); }

UuidCreateFn findUuidGenerator(bool sequential) {
  return sequential ? &createTimeUuid : &createRandomUuid;
}

namespace uuid_testing {

void simulateMissingLibrary(bool missing) {
  gSimulateMissing.store(missing, std::memory_order_relaxed);
}

}  // namespace uuid_testing

}  // namespace qel::port
