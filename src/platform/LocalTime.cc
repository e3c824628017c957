#include "platform/LocalTime.h"

#include <vector>

namespace qel::port {

std::string formatLocalTime(std::int64_t seconds, const char* pattern) {
  if (pattern == nullptr || !strftimeAccepts(pattern)) {
    return std::string();
  }
  std::tm local{};
  if (!toLocalTime(seconds, local)) {
    return std::string();
  }
  // strftime returns 0 both for an empty result and for a buffer that is too
  // small. A leading blank makes every successful result at least one byte
  // long, so 0 always means "grow the buffer".
  std::string marked = " ";
  marked += pattern;
  std::vector<char> buf(256);
  for (;;) {
    const std::size_t n = std::strftime(buf.data(), buf.size(), marked.c_str(), &local);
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
