// Recursive lock of the operating system.
//
// One thread may take the lock several times; other threads block until it
// has been released as often as it was taken. The native lock object (a
// pthread mutex, a CRITICAL_SECTION) is built in place inside the object, so
// the lock can sit inside objects with static storage duration without a heap
// allocation. Implementations: posix/Mutex.cc; a Windows build supplies the
// same members over the critical-section functions.
#ifndef QEL_PLATFORM_MUTEX_H_
#define QEL_PLATFORM_MUTEX_H_

#include <atomic>
#include <cstdint>
#include <thread>

namespace qel::port {

class RecursiveLock {
 public:
  RecursiveLock();
  // The lock must not be held by another thread. Held by the calling thread,
  // it is released first.
  ~RecursiveLock();
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  // False when the operating system refused to create the lock; lock() and
  // unlock() must not be called then.
  bool ok() const { return ok_; }

  void lock();
  // The calling thread must hold the lock (see heldByCurrentThread()).
  void unlock();
  // True when the calling thread holds the lock at least once. Exact for the
  // calling thread whatever the other threads are doing.
  bool heldByCurrentThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

  // The lock's word, for a holder outside this class (code in another
  // language sharing the state the lock guards), or nullptr when the
  // platform's lock is not built on one. The word reads 0 when free, 1 when
  // held and 2 when held with a thread perhaps asleep on it. Such a holder
  // takes the lock only by a compare-exchange of 0 to 1 (never recursively)
  // and releases it by an exchange with 0, calling wakeAfterRelease() when
  // the exchange returned 2. It never sleeps on the word itself: when it
  // cannot take the lock, it comes through lock() instead.
  std::atomic<std::uint32_t>* sharedWord();
  void wakeAfterRelease();

 private:
  // Large and aligned enough for the native lock of every supported platform;
  // the implementation checks this at compile time.
  static constexpr std::size_t kNativeSize = 48;
  alignas(16) unsigned char native_[kNativeSize];
  // The holding thread (no thread when free) and its hold count; both written
  // only by the holder while it holds the native lock.
  std::atomic<std::thread::id> owner_;
  std::int32_t depth_ = 0;
  bool ok_ = false;
};

}  // namespace qel::port

#endif  // QEL_PLATFORM_MUTEX_H_
