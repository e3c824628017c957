#include "qelLib/qelTerminate.h"

#include <cstdio>
#include <string>

#include "foundation/ReportRoute.h"

// The C stream is used rather than std::cerr so that a report made during
// static initialisation (a static object used before its construction) never
// depends on the iostream objects being ready.
void qelTerminate(const char* file, int line, const char* message) {
  if (qel::reportsToHost()) {
    try {
      std::string text = "Assertion failed: file \"";
      text += file != nullptr ? file : "";
      text += "\", line " + std::to_string(line) + ": ";
      text += message != nullptr ? message : "";
      if (qel::offerReport(qel::ReportKind::kAssertion, std::move(text))) return;
    } catch (...) {
      return;  // out of memory: lost, but the console stays clear as asked
    }
  }
  std::fprintf(stderr, "Assertion failed: file \"%s\", line %d\n", file != nullptr ? file : "",
               line);
  std::fflush(stderr);
  std::fprintf(stderr, "%s\n", message != nullptr ? message : "");
  std::fflush(stderr);
}
