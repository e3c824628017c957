// Local-time formatting.
#ifndef QEL_PLATFORM_LOCALTIME_H_
#define QEL_PLATFORM_LOCALTIME_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel::port {

// `seconds` (since 1970-01-01 00:00 UTC) converted to local time and
// formatted by a strftime pattern. Empty when the pattern is null, the time
// cannot be converted, or the result would exceed kMaxLocalTimeText bytes.
// A pattern whose result is legitimately empty also gives an empty text.
std::string formatLocalTime(std::int64_t seconds, const char* pattern);

constexpr std::size_t kMaxLocalTimeText = 1 << 20;

}  // namespace qel::port

#endif  // QEL_PLATFORM_LOCALTIME_H_
