// Wall clock services.
#ifndef QEL_PLATFORM_CLOCK_H_
#define QEL_PLATFORM_CLOCK_H_

#include <cstdint>

namespace qel::port {

// The current time as whole seconds since 1970-01-01 00:00 UTC and the
// milliseconds of the current second (0-999), read together.
struct WallTime {
  std::int64_t seconds;
  int millis;
};

WallTime wallTimeNow();

}  // namespace qel::port

#endif  // QEL_PLATFORM_CLOCK_H_
