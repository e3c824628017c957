// Test helper: sets or unsets an environment variable for one scope and puts
// back what was there before.
#ifndef QEL_TESTS_SUPPORT_SCOPEDENV_H_
#define QEL_TESTS_SUPPORT_SCOPEDENV_H_

#include <cstdlib>
#include <string>

#include "support/TestPlatform.h"

namespace qel::testing {

class ScopedEnv {
 public:
  // value null: unset for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadValue_ = old != nullptr;
    if (hadValue_) {
      old_ = old;
    }
    setEnvironmentVariable(name, value);
  }
  ~ScopedEnv() { setEnvironmentVariable(name_.c_str(), hadValue_ ? old_.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool hadValue_;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_SCOPEDENV_H_
