// MutexLock: holds a MutexMgt for the lifetime of a scope.
#ifndef QEL_FOUNDATION_MUTEXLOCK_H_
#define QEL_FOUNDATION_MUTEXLOCK_H_

#include "qelLib/MutexMgt.h"

namespace qel {

class MutexLock {
 public:
  explicit MutexLock(MutexMgt& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  MutexMgt& mutex_;
};

}  // namespace qel

#endif  // QEL_FOUNDATION_MUTEXLOCK_H_
