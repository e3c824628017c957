// The calling thread's last system error (errno; GetLastError on Windows) and
// the system's text for an error code.
#ifndef QEL_PLATFORM_SYSTEMERROR_H_
#define QEL_PLATFORM_SYSTEMERROR_H_

#include <cstdint>
#include <string>

namespace qel::port {

std::uint32_t lastSystemError();
void setLastSystemError(std::uint32_t code);

// The system's own text for code, in the locale's code set; empty when the
// system has none.
std::string systemErrorText(std::uint32_t code);

// Keeps the calling thread's last system error across a scope, so that
// bookkeeping done between a failing call and its report (tracing, message
// loading) never changes the error being reported.
class PreservedSystemError {
 public:
  PreservedSystemError() : code_(lastSystemError()) {}
  ~PreservedSystemError() { setLastSystemError(code_); }
  PreservedSystemError(const PreservedSystemError&) = delete;
  PreservedSystemError& operator=(const PreservedSystemError&) = delete;

  std::uint32_t code() const { return code_; }

 private:
  std::uint32_t code_;
};

}  // namespace qel::port

#endif  // QEL_PLATFORM_SYSTEMERROR_H_
