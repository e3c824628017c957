#include "platform/Mutex.h"

#include <windows.h>

#include <new>

namespace qel::port {

namespace {

CRITICAL_SECTION* native(unsigned char* storage) {
  return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}

// A short spin before sleeping: the locks guard a few field updates, so a
// waiter usually finds them free again within microseconds.
constexpr DWORD kSpinCount = 1000;

}  // namespace

RecursiveLock::RecursiveLock() : native_{}, owner_(std::thread::id()) {
  static_assert(sizeof(CRITICAL_SECTION) <= kNativeSize, "native lock storage too small");
  static_assert(alignof(CRITICAL_SECTION) <= 16, "native lock storage misaligned");
  auto* cs = new (native_) CRITICAL_SECTION;
  // Critical sections are recursive by nature.
  ok_ = InitializeCriticalSectionAndSpinCount(cs, kSpinCount) != FALSE;
}

RecursiveLock::~RecursiveLock() {
  if (!ok_) return;
  while (heldByCurrentThread()) unlock();
  DeleteCriticalSection(native(native_));
  ok_ = false;
}

void RecursiveLock::lock() {
  EnterCriticalSection(native(native_));
  if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void RecursiveLock::unlock() {
  if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
  LeaveCriticalSection(native(native_));
}

// A critical section has no word another holder could take it through.
std::atomic<std::uint32_t>* RecursiveLock::sharedWord() { return nullptr; }

void RecursiveLock::wakeAfterRelease() {}

}  // namespace qel::port
