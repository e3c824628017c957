// qelTerminate: the library's assertion report.
//
// Writes two lines to the standard error stream, each flushed:
//   Assertion failed: file "<file>", line <line>
//   <message>
// and returns to the caller, which carries on. A null file or message prints
// as empty text. Not synchronised: reports from two threads may interleave.
#ifndef QELLIB_QELTERMINATE_H_
#define QELLIB_QELTERMINATE_H_

#include "qelLib/qelExport.h"

QEL_EXPORT void qelTerminate(const char* file, int line, const char* message);

#endif  // QELLIB_QELTERMINATE_H_
