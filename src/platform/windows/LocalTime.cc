#include "platform/LocalTime.h"

#include <time.h>

#include <cstring>
#include <vector>

namespace qel::port {

namespace {

// The runtime's strftime ends the process (through its invalid-parameter
// handler) on a conversion it does not know, where POSIX would copy it. A
// pattern is accepted only when every conversion is one the Windows
// runtime documents, with its optional '#' flag.
bool knownConversions(const char* pattern) {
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

}  // namespace

std::string formatLocalTime(std::int64_t seconds, const char* pattern) {
  if (pattern == nullptr || !knownConversions(pattern)) {
    return std::string();
  }
  const auto t = static_cast<__time64_t>(seconds);
  tm local{};
  if (_localtime64_s(&local, &t) != 0) {
    return std::string();
  }
  // strftime returns 0 both for an empty result and for a buffer that is too
  // small. A leading blank makes every successful result at least one byte
  // long, so 0 always means "grow the buffer".
  std::string marked = " ";
  marked += pattern;
  std::vector<char> buf(256);
  for (;;) {
    const std::size_t n = strftime(buf.data(), buf.size(), marked.c_str(), &local);
    if (n > 0) {
      return std::string(buf.data() + 1, n - 1);
    }
    if (buf.size() > kMaxLocalTimeText) {
      return std::string();
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace qel::port
