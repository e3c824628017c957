#include "platform/Mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>

namespace qel::port {

// The lock is one futex word (0 free, 1 held, 2 held with sleepers possible)
// plus the owner and depth that make it recursive. Taking a free lock is one
// compare-exchange and releasing one exchange; the kernel is entered only
// when a thread has to sleep or one may be asleep. The sections these locks
// guard (a draw from the shared generator, a counter) last nanoseconds, so a
// waiter first spins briefly: put to sleep for one, it would cost the holder
// a wake-up call and itself a reschedule, and many threads drawing at once
// would get a fraction of one thread's throughput.

namespace {

using Word = std::atomic<std::uint32_t>;

constexpr std::uint32_t kFree = 0;
constexpr std::uint32_t kHeld = 1;
constexpr std::uint32_t kSleepers = 2;
constexpr int kSpins = 100;

Word* word(unsigned char* storage) { return std::launder(reinterpret_cast<Word*>(storage)); }

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// The futex calls work on the word's own 32 bits (std::atomic<uint32_t> is
// a plain 32-bit object on Linux targets). Interrupted or spurious returns
// are fine: callers recheck the word.
void futexWait(Word* w, std::uint32_t expected) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(w), FUTEX_WAIT_PRIVATE, expected, nullptr,
          nullptr, 0);
}

void futexWakeOne(Word* w) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(w), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
          0);
}

}  // namespace

RecursiveLock::RecursiveLock() : native_{}, owner_(std::thread::id()) {
  static_assert(sizeof(Word) == 4 && Word::is_always_lock_free, "futex word");
  static_assert(sizeof(Word) <= kNativeSize, "native lock storage too small");
  new (native_) Word(kFree);
  ok_ = true;
}

RecursiveLock::~RecursiveLock() {
  if (!ok_) return;
  while (heldByCurrentThread()) unlock();
  word(native_)->~Word();
  ok_ = false;
}

void RecursiveLock::lock() {
  if (heldByCurrentThread()) {
    ++depth_;
    return;
  }
  Word* w = word(native_);
  std::uint32_t seen = kFree;
  if (!w->compare_exchange_strong(seen, kHeld, std::memory_order_acquire)) {
    bool held = false;
    for (int i = 0; !held && i < kSpins; ++i) {
      pause();
      seen = w->load(std::memory_order_relaxed);
      held = seen == kFree && w->compare_exchange_weak(seen, kHeld, std::memory_order_acquire);
    }
    // Announce a sleeper, then sleep until the word is found free. Taken
    // this way, the word stays 2: another sleeper may remain.
    while (!held) {
      if (w->exchange(kSleepers, std::memory_order_acquire) == kFree) break;
      futexWait(w, kSleepers);
    }
  }
  depth_ = 1;
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void RecursiveLock::unlock() {
  if (--depth_ > 0) return;
  owner_.store(std::thread::id(), std::memory_order_relaxed);
  if (word(native_)->exchange(kFree, std::memory_order_release) == kSleepers) wakeAfterRelease();
}

std::atomic<std::uint32_t>* RecursiveLock::sharedWord() { return ok_ ? word(native_) : nullptr; }

void RecursiveLock::wakeAfterRelease() { futexWakeOne(word(native_)); }

}  // namespace qel::port
