// Local-time formatting.
#ifndef QEL_PLATFORM_LOCALTIME_H_
#define QEL_PLATFORM_LOCALTIME_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace qel::port {

// `seconds` (since 1970-01-01 00:00 UTC) converted to local time and
// formatted by a strftime pattern. Empty when the pattern is null or holds a
// conversion the runtime does not know, the time cannot be converted, or the
// result would exceed kMaxLocalTimeText bytes. A pattern whose result is
// legitimately empty also gives an empty text. Shared by every platform
// (LocalTime.cc); the two functions below are what each platform provides.
std::string formatLocalTime(std::int64_t seconds, const char* pattern);

constexpr std::size_t kMaxLocalTimeText = 1 << 20;

// The broken-down local time of `seconds`; false when it cannot be converted.
bool toLocalTime(std::int64_t seconds, std::tm& out);

// Whether the runtime's strftime takes every conversion in `pattern` (not
// null) without ending the process.
bool strftimeAccepts(const char* pattern);

}  // namespace qel::port

#endif  // QEL_PLATFORM_LOCALTIME_H_
