#include "foundation/GlobalMutexes.h"

namespace qel {

namespace {

// Defined together so that their order of construction is fixed (and their
// destruction runs in reverse). A user in another translation unit running
// before these are built finds them not valid and gets a report.
MutexMgt gRandomMutex;
MutexMgt gTraceMutex;
MutexMgt gErrorLogMutex;

}  // namespace

MutexMgt& randomMutex() { return gRandomMutex; }
MutexMgt& traceMutex() { return gTraceMutex; }
MutexMgt& errorLogMutex() { return gErrorLogMutex; }

}  // namespace qel
