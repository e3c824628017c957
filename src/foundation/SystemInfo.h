// Names and numbers of the running process, user and machine, as texts.
//
// A query the system refuses gives an empty text; nothing is reported.
#ifndef QEL_FOUNDATION_SYSTEMINFO_H_
#define QEL_FOUNDATION_SYSTEMINFO_H_

#include <cstdint>

#include "qelLib/MString.h"

// The calling thread's system id as eight upper-case hexadecimal digits.
MString threadIdText();
// The same format for a given id (6699 gives "00001A2B").
MString threadIdText(std::uint32_t threadId);

// The machine's name, lower-cased.
MString computerName();

// The login name of the user the process runs as.
MString currentUserName();

// The full path of the process's executable (the Java launcher when a JVM
// hosts this library), with native separators.
MString moduleFileName();

#endif  // QEL_FOUNDATION_SYSTEMINFO_H_
