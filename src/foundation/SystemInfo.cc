/*
 * Turns answers from the platform layer into MString texts: the id is formatted as hexadecimal,
 * the host name is lower-cased, and the executable path gets native separators.
 */
#include "foundation/SystemInfo.h"

#include <cstdio>
#include <string>

#include "foundation/PathFunctions.h"
#include "platform/SystemInfo.h"

MString threadIdText() { return threadIdText(qel::port::currentThreadId()); }

MString threadIdText(std::uint32_t threadId) {
  char text[9];
  // The nine bytes hold eight digits and the terminator, which is enough for any 32-bit id.
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(threadId));
  return MString(text);
}

MString computerName() {
  std::string name;
  if (!qel::port::hostName(name)) {
    return MString();
  }
  MString out(name.c_str());
  out.toLower();
  return out;
}

MString currentUserName() {
  std::string name;
  qel::port::effectiveUserName(name);
  return MString(name.c_str());
}

MString moduleFileName() {
  std::string path;
  qel::port::executablePath(path);
  return toBackslashes(path.c_str());
}
