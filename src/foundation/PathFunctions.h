// Free functions on path texts and on the files they name.
#ifndef QEL_FOUNDATION_PATHFUNCTIONS_H_
#define QEL_FOUNDATION_PATHFUNCTIONS_H_

#include "foundation/PathStyle.h"
#include "qelLib/MString.h"

// The path with the style's separators: in Windows style every "/" becomes
// "\"; in POSIX style the text is unchanged (a backslash is part of a name
// there). Null gives an empty text.
MString toBackslashes(const char* path, qel::PathStyle style = qel::kNativePathStyle);

// The text in front of the last separator of toBackslashes(path): the
// directory that holds the last part. Without a separator the path comes back
// unchanged; when the only separator is the first character the result is
// empty; a trailing separator is all that a path ending in one loses.
MString parentDir(const char* path, qel::PathStyle style = qel::kNativePathStyle);

// The mode word of the file or directory `path` names (white space around it
// ignored; a bare name is looked up in the current directory), as an
// unsigned 16-bit value; -1 when it is empty or nothing is there. A
// directory counts: its mode has the directory bit set.
int fileMode(const char* path);

// 1 when fileMode(path) is 0 or more, else 0.
int fileExists(const char* path);

#endif  // QEL_FOUNDATION_PATHFUNCTIONS_H_
