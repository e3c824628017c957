#include "foundation/PathFunctions.h"

#include "foundation/FilePath.h"
#include "platform/Files.h"

using qel::PathStyle;

int fileMode(const char* path) {
  MString trimmed(path);
  trimmed.trimLeft();
  trimmed.trimRight();
  if (trimmed.isEmpty()) {
    return -1;
  }
  FilePath split;
  split.setPath(trimmed.cStr());
  const PathStyle style = split.style();
  MString lookup;
  if (split.dir().isEmpty()) {
    // A bare name (after the drive, if any) is looked up in the current
    // directory: "." and a separator go in front of it. The name itself is
    // kept as written, so "x." or ".." are not read as "x" or ".".
    const char* name = trimmed.cStr();
    if (!split.drive().isEmpty()) {
      lookup.append(split.drive().cStr()).append(':');
      name += split.drive().length() + 1;
    }
    lookup.append('.').append(qel::pathSeparator(style)).append(name);
  } else {
    lookup = toBackslashes(trimmed.cStr(), style);
  }
  return qel::port::fileStatMode(lookup.cStr());
}

int fileExists(const char* path) { return fileMode(path) >= 0 ? 1 : 0; }
