/*
 * Lists this process's environment as NAME=value strings and looks up values by exact-case name,
 * since POSIX names are case-sensitive.
 */
#include "platform/Environment.h"

#include <cstdlib>

extern char** environ;

namespace qel::port {

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  // A null environ gives an empty list.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
  return entries;
}

const char* environmentValue(const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  return std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read-only use
}

bool environmentNamesIgnoreCase() { return false; }

}  // namespace qel::port
