// The three process-wide mutexes, built while the library loads and
// destroyed in reverse order when it unloads.
//
// Lock order where two are needed: error log before trace.
#ifndef QEL_FOUNDATION_GLOBALMUTEXES_H_
#define QEL_FOUNDATION_GLOBALMUTEXES_H_

#include <atomic>
#include <cstdint>

#include "qelLib/MutexMgt.h"

namespace qel {

// Guards the random-number generator's shared state.
MutexMgt& randomMutex();
// Guards the debug-trace stream and its settings.
MutexMgt& traceMutex();
// Guards the XML error log and its pending message.
MutexMgt& errorLogMutex();

// The word of a valid mutex's platform lock, for code outside C++ that takes
// the lock itself under the rules of port::RecursiveLock::sharedWord(), or
// nullptr when the platform's lock has none (or the mutex is not valid).
// Such a holder does not count in lockCount().
std::atomic<std::uint32_t>* sharedLockWord(MutexMgt& mutex);
// For that holder, after its releasing exchange returned 2.
void wakeAfterSharedRelease(MutexMgt& mutex);

}  // namespace qel

#endif  // QEL_FOUNDATION_GLOBALMUTEXES_H_
