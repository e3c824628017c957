#include "platform/Mutex.h"

#include <pthread.h>

#include <new>

namespace qel::port {

namespace {

pthread_mutex_t* native(unsigned char* storage) {
  return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}

// Tries before a contended lock() sleeps in the kernel, as Windows' critical
// sections spin: the sections these locks guard (a draw from the shared
// generator, a counter) last nanoseconds, and a thread put to sleep for one
// costs the holder a wake-up call and itself a reschedule, so that many
// threads drawing at once would get a fraction of one thread's throughput.
constexpr int kSpins = 64;

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

RecursiveLock::RecursiveLock() : native_{}, owner_(std::thread::id()) {
  static_assert(sizeof(pthread_mutex_t) <= kNativeSize, "native lock storage too small");
  static_assert(alignof(pthread_mutex_t) <= 16, "native lock storage misaligned");
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return;
  if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0) {
    auto* m = new (native_) pthread_mutex_t;
    ok_ = pthread_mutex_init(m, &attr) == 0;
  }
  pthread_mutexattr_destroy(&attr);
}

RecursiveLock::~RecursiveLock() {
  if (!ok_) return;
  while (heldByCurrentThread()) unlock();
  pthread_mutex_destroy(native(native_));
  ok_ = false;
}

void RecursiveLock::lock() {
  pthread_mutex_t* m = native(native_);
  bool held = pthread_mutex_trylock(m) == 0;
  for (int i = 0; !held && i < kSpins; ++i) {
    pause();
    held = pthread_mutex_trylock(m) == 0;
  }
  if (!held) pthread_mutex_lock(m);
  if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void RecursiveLock::unlock() {
  if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
  pthread_mutex_unlock(native(native_));
}

}  // namespace qel::port
