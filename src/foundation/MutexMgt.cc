#include "qelLib/MutexMgt.h"

#include <new>

#include "foundation/GlobalMutexes.h"
#include "platform/Mutex.h"
#include "qelLib/qelTerminate.h"

// lock(), unlock() and isValid() may meet an object that is not (or no longer)
// constructed: a static mutex reached during static initialisation or
// destruction. They only read plain members then, so the sanitizer's check
// of the object's dynamic type is left out of them.
#if defined(__GNUC__) || defined(__clang__)
#define QEL_NO_TYPE_CHECK __attribute__((no_sanitize("vptr")))
#else
#define QEL_NO_TYPE_CHECK
#endif

namespace {

constexpr const char* kReportFile = "w:\\CPP\\Src\\core\\qelLib\\OS\\MutexMgt";

// Only valid while the owning MutexMgt is valid.
qel::port::RecursiveLock& platformLock(unsigned char* storage) {
  return *std::launder(reinterpret_cast<qel::port::RecursiveLock*>(storage));
}

}  // namespace

MutexMgt::MutexMgt() : lockCount_(0), lock_{}, valid_(0) {
  static_assert(sizeof(qel::port::RecursiveLock) <= sizeof(lock_), "lock storage too small");
  static_assert(alignof(qel::port::RecursiveLock) <= alignof(MutexMgt), "lock storage misaligned");
  auto* lock = new (lock_) qel::port::RecursiveLock;
  if (lock->ok()) {
    valid_ = 1;
  } else {
    lock->~RecursiveLock();
  }
}

MutexMgt::~MutexMgt() {
  if (valid_ == 1) {
    // Cleared first: a late user (another static's destructor) gets a report
    // instead of a destroyed lock.
    valid_ = 0;
    platformLock(lock_).~RecursiveLock();
  }
  lockCount_ = 0;
}

QEL_NO_TYPE_CHECK int MutexMgt::isValid() const { return static_cast<int>(valid_); }

QEL_NO_TYPE_CHECK int MutexMgt::lockCount() const { return lockCount_; }

QEL_NO_TYPE_CHECK int MutexMgt::lock() {
  if (valid_ != 1) {
    qelTerminate(kReportFile, 44, "Attempt to lock invalid mutex.");
    return 0;
  }
  platformLock(lock_).lock();
  ++lockCount_;
  return 0;
}

QEL_NO_TYPE_CHECK int MutexMgt::unlock() {
  if (valid_ != 1) {
    qelTerminate(kReportFile, 55, "Attempt to unlock invalid mutex.");
    if (lockCount_ <= 0) {
      qelTerminate(kReportFile, 56, "Attempt to unlock mutex with ZERO lock count.");
    }
    return 0;
  }
  // A thread that does not hold the lock has, for itself, a count of zero;
  // the count proper belongs to the holder and is not read here.
  qel::port::RecursiveLock& lock = platformLock(lock_);
  if (!lock.heldByCurrentThread() || lockCount_ <= 0) {
    qelTerminate(kReportFile, 56, "Attempt to unlock mutex with ZERO lock count.");
    return 0;
  }
  --lockCount_;
  lock.unlock();
  return 0;
}

struct MutexMgtAccess {
  static qel::port::RecursiveLock* lockOf(MutexMgt& mutex) {
    return mutex.valid_ == 1 ? &platformLock(mutex.lock_) : nullptr;
  }
};

namespace qel {

std::atomic<std::uint32_t>* sharedLockWord(MutexMgt& mutex) {
  port::RecursiveLock* lock = MutexMgtAccess::lockOf(mutex);
  return lock != nullptr ? lock->sharedWord() : nullptr;
}

void wakeAfterSharedRelease(MutexMgt& mutex) {
  if (port::RecursiveLock* lock = MutexMgtAccess::lockOf(mutex)) lock->wakeAfterRelease();
}

}  // namespace qel
