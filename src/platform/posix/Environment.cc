#include "platform/Environment.h"

#include <cstdlib>

namespace qel::port {

const char* environmentValue(const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  return std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read-only use
}

}  // namespace qel::port
