#include "platform/Environment.h"

#include <cstdlib>

namespace qel::port {

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  // The runtime's copy, as environmentValue reads it.
  for (char** e = _environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
  return entries;
}

const char* environmentValue(const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  // The runtime's copy, kept in step with _putenv: what a C++ caller that
  // changed its environment expects to read back.
  return std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read-only use
}

bool environmentNamesIgnoreCase() { return true; }

}  // namespace qel::port
