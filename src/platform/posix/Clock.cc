/*
 * Reads the realtime clock as whole seconds plus milliseconds, truncated: 999999999 ns gives 999
 * ms.
 */
#include "platform/Clock.h"

#include <time.h>

namespace qel::port {

WallTime wallTimeNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return WallTime{static_cast<std::int64_t>(ts.tv_sec), static_cast<int>(ts.tv_nsec / 1000000)};
}

}  // namespace qel::port
