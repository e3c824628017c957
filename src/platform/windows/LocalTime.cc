#include "platform/LocalTime.h"

#include <time.h>

#include <cstring>

namespace qel::port {

bool toLocalTime(std::int64_t seconds, std::tm& out) {
  const auto t = static_cast<__time64_t>(seconds);
  return _localtime64_s(&out, &t) == 0;
}

// The runtime's strftime ends the process (through its invalid-parameter
// handler) on a conversion it does not know, where POSIX would copy it. A
// pattern is accepted only when every conversion is one the Windows
// runtime documents, with its optional '#' flag.
bool strftimeAccepts(const char* pattern) {
  static constexpr const char* kKnown = "aAbBcdHIjmMpSUwWxXyYzZ%";
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p != '%') {
      continue;
    }
    ++p;
    if (*p == '#') {
      ++p;
    }
    if (*p == '\0' || std::strchr(kKnown, *p) == nullptr) {
      return false;
    }
  }
  return true;
}

}  // namespace qel::port
