#include "platform/LocalTime.h"

#include <time.h>

namespace qel::port {

bool toLocalTime(std::int64_t seconds, std::tm& out) {
  const auto t = static_cast<time_t>(seconds);
  return localtime_r(&t, &out) != nullptr;
}

// The C library copies a conversion it does not know.
bool strftimeAccepts(const char* /*pattern*/) { return true; }

}  // namespace qel::port
