#include "qelLib/qelTerminate.h"

#include <cstdio>

// The C stream is used rather than std::cerr so that a report made during
// static initialisation (a static object used before its construction) never
// depends on the iostream objects being ready.
void qelTerminate(const char* file, int line, const char* message) {
  std::fprintf(stderr, "Assertion failed: file \"%s\", line %d\n", file != nullptr ? file : "",
               line);
  std::fflush(stderr);
  std::fprintf(stderr, "%s\n", message != nullptr ? message : "");
  std::fflush(stderr);
}
