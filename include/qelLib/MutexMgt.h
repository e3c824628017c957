// MutexMgt: the library's recursive lock with a lock count and a validity
// flag.
//
// One thread may lock a MutexMgt several times; other threads wait until it
// has been unlocked as often. Callers pair lock() and unlock() in the same
// function and release on every return path.
//
// Misuse is reported through qelTerminate and then the call returns 0
// without touching the lock:
//   - lock() or unlock() on a mutex that is not valid (never constructed,
//     e.g. a static object used before its initialisation, or destroyed);
//   - unlock() by a thread that does not hold the mutex (lock count 0 for it).
//
// Invariants
//   - valid is 1 exactly between a successful construction and destruction.
//     An object with static storage duration reads valid 0 before its
//     constructor has run (zero initialisation).
//   - The lock count is only read or changed by the thread holding the lock.
//
// Not copyable: the object owns its operating-system lock.
#ifndef QELLIB_MUTEXMGT_H_
#define QELLIB_MUTEXMGT_H_

#include <cstdint>

#include "qelLib/qelExport.h"

class QEL_EXPORT MutexMgt {
 public:
  // Lock count 0; creates the lock; valid 1 when the system granted it.
  MutexMgt();
  // Releases the operating-system lock when valid; the object reads as not
  // valid afterwards.
  virtual ~MutexMgt();
  MutexMgt(const MutexMgt&) = delete;
  MutexMgt& operator=(const MutexMgt&) = delete;

  int isValid() const;
  // Waits for the lock, then counts one more hold. Always 0.
  int lock();
  // Counts one hold less, then releases it. Always 0.
  int unlock();
  // Holds not yet released. Meaningful to the holding thread only.
  int lockCount() const;

 private:
  // The library's own access to the platform lock (foundation/GlobalMutexes.h).
  friend struct MutexMgtAccess;

  std::int32_t lockCount_;
  // Storage of the platform's recursive lock, built in place by the
  // constructor (size and alignment are checked where it is built).
  alignas(16) unsigned char lock_[80];
  std::uint32_t valid_;
};

#endif  // QELLIB_MUTEXMGT_H_
