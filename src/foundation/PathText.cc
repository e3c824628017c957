/*
 * Converts separators and finds parents in path text without touching files. parentDir first
 * passes the path through toBackslashes, so in Windows style a "/" is already "\" when the last
 * separator is sought.
 */
#include "foundation/PathText.h"

#include <string>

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
    // Only a character one byte wide can be a separator, so a byte inside a wider character is
    // never taken for one. For example, "a/b/c" in Windows style gives "a\b".
    if (qel::port::charWidth(p) == 1 && qel::isPathSeparator(*p, style)) {
      last = p;
    }
  }
  if (last == nullptr) {
    return converted;
  }
  return MString(std::string(s, static_cast<std::size_t>(last - s)).c_str());
}
