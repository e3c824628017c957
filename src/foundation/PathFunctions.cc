#include "foundation/PathFunctions.h"

#include <cstring>
#include <string>

#include "foundation/FilePath.h"
#include "platform/Files.h"
#include "platform/Mbcs.h"

using qel::PathStyle;

MString toBackslashes(const char* path, PathStyle style) {
  MString out(path);
  if (style == PathStyle::kWindows) {
    out.replaceAll('/', '\\');
  }
  return out;
}

MString parentDir(const char* path, PathStyle style) {
  MString converted = toBackslashes(path, style);
  const char* s = converted.cStr();
  if (s == nullptr) {
    return converted;
  }
  const char* last = nullptr;
  for (const char* p = s; *p != '\0'; p = qel::port::nextChar(p)) {
    if (qel::port::charWidth(p) == 1 && qel::isPathSeparator(*p, style)) {
      last = p;
    }
  }
  if (last == nullptr) {
    return converted;
  }
  return MString(std::string(s, static_cast<std::size_t>(last - s)).c_str());
}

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
