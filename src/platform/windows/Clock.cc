#include "platform/Clock.h"

#include <sys/timeb.h>

namespace qel::port {

WallTime wallTimeNow() {
  // The 64-bit form: the plain structure's time_t is 32 bits wide where
  // the runtime is built for it, and would end in 2038.
  __timeb64 now{};
  _ftime64(&now);
  return WallTime{static_cast<std::int64_t>(now.time), static_cast<int>(now.millitm)};
}

}  // namespace qel::port
