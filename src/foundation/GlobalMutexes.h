// The three process-wide mutexes, built while the library loads and
// destroyed in reverse order when it unloads.
//
// Lock order where two are needed: error log before trace.
#ifndef QEL_FOUNDATION_GLOBALMUTEXES_H_
#define QEL_FOUNDATION_GLOBALMUTEXES_H_

#include "qelLib/MutexMgt.h"

namespace qel {

// Guards the random-number generator's shared state.
MutexMgt& randomMutex();
// Guards the debug-trace stream and its settings.
MutexMgt& traceMutex();
// Guards the XML error log and its pending message.
MutexMgt& errorLogMutex();

}  // namespace qel

#endif  // QEL_FOUNDATION_GLOBALMUTEXES_H_
