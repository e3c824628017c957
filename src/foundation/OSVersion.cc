/*
 * Caches the operating system's major and minor version in process-wide atomics, filled by the
 * first construction whose query succeeds.
 */
#include "foundation/OSVersion.h"

#include <atomic>

#include "platform/SystemInfo.h"

namespace {

// The process-wide record: zero at load; gRetrieved turns 1 (release) after
// the numbers are stored.
std::atomic<int> gMajor{0};
std::atomic<int> gMinor{0};
std::atomic<int> gRetrieved{0};

}  // namespace

OSVersion::OSVersion() {
  // Acquire pairs with the release store below, so a flag already seen set means both numbers are
  // visible.
  if (gRetrieved.load(std::memory_order_acquire) != 0) {
    return;
  }
  qel::port::OsVersionNumbers numbers{};
  // On failure nothing is stored, so the next construction queries again.
  if (qel::port::queryOsVersion(numbers)) {
    gMajor.store(numbers.major, std::memory_order_relaxed);
    gMinor.store(numbers.minor, std::memory_order_relaxed);
    gRetrieved.store(1, std::memory_order_release);
  }
}

OSVersion::~OSVersion() = default;

int OSVersion::majorVersion() const {
  return gRetrieved.load(std::memory_order_acquire) != 0 ? gMajor.load(std::memory_order_relaxed)
                                                         : 0;
}

int OSVersion::minorVersion() const {
  return gRetrieved.load(std::memory_order_acquire) != 0 ? gMinor.load(std::memory_order_relaxed)
                                                         : 0;
}
