// Free functions on the files path texts name (and, for their callers, the
// path text functions).
#ifndef QEL_FOUNDATION_PATHFUNCTIONS_H_
#define QEL_FOUNDATION_PATHFUNCTIONS_H_

#include "foundation/PathText.h"

// The mode word of the file or directory `path` names (white space around it
// ignored; a bare name is looked up in the current directory), as an
// unsigned 16-bit value; -1 when it is empty or nothing is there. A
// directory counts: its mode has the directory bit set.
int fileMode(const char* path);

// 1 when fileMode(path) is 0 or more, else 0.
int fileExists(const char* path);

#endif  // QEL_FOUNDATION_PATHFUNCTIONS_H_
