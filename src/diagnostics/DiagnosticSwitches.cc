/*
 * Turns the diagnostic environment variables into on/off values and passes each one that is set to
 * its Debug or LogError setter. A static initializer runs this once when the library loads.
 */
#include "diagnostics/DiagnosticSwitches.h"

#include <string>

#include "diagnostics/Debug.h"
#include "diagnostics/LogError.h"
#include "platform/Environment.h"

namespace qel {

namespace {

std::string lowerAscii(const char* s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void applySwitch(const char* name, void (*set)(int)) {
  const int v = switchValue(port::environmentValue(name));
  // -1 means the variable is unset, so the switch keeps its current value.
  if (v >= 0) {
    set(v);
  }
}

// Reads the environment while the library loads.
const bool gApplied = [] {
  applyDiagnosticEnvironment();
  return true;
}();

}  // namespace

int switchValue(const char* value) {
  if (value == nullptr) {
    return -1;
  }
  const std::string v = lowerAscii(value);
  // Only 1, true, yes or on count as on, compared after ASCII lowering. "TRUE" gives 1, while "2"
  // or "" give 0.
  return v == "1" || v == "true" || v == "yes" || v == "on" ? 1 : 0;
}

void applyDiagnosticEnvironment() {
  applySwitch("QEL_TRACE", &Debug::setTraceOn);
  applySwitch("QEL_TRACE_TO_FILE", &Debug::setTraceToFile);
  applySwitch("QEL_LOG_TO_FILE", &LogError::setLogToFile);
  applySwitch("QEL_BRIEF_CONSOLE", &LogError::setBriefConsole);
}

}  // namespace qel
