// Free functions on path texts: separators and parents, no file access.
#ifndef QEL_FOUNDATION_PATHTEXT_H_
#define QEL_FOUNDATION_PATHTEXT_H_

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

#endif  // QEL_FOUNDATION_PATHTEXT_H_
