// OSEnv: environment variable lookup.
//
// Percent signs in a name are ignored, so "%ZKHome%" (the way a Windows
// command line writes a variable) asks for ZKHome. Names and values are the
// process's own bytes, unconverted.
//
// One thread at a time per object. The environment itself is the runtime's;
// changing it while another thread reads it is the changer's problem.
#ifndef QEL_FOUNDATION_OSENV_H_
#define QEL_FOUNDATION_OSENV_H_

#include <cstdint>

#include "qelLib/MString.h"

class OSEnv {
 public:
  // Status 0.
  OSEnv();
  virtual ~OSEnv();
  OSEnv(const OSEnv&) = default;
  OSEnv& operator=(const OSEnv&) = default;

  // The value of the variable `name` with every "%" removed from the name:
  // the value (possibly empty) with status 0 when the variable is set, an
  // empty text with status -1 when it is not (or name is null).
  MString getEnv(const char* name);

  // 0 after construction and after a lookup that found its variable, -1
  // after one that did not.
  std::int32_t status() const { return status_; }

 private:
  std::int32_t status_;
};

#endif  // QEL_FOUNDATION_OSENV_H_
