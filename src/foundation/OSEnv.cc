/*
 * Looks up an environment variable by its percent-stripped name, recording success in status_.
 */
#include "foundation/OSEnv.h"

#include "platform/Environment.h"

OSEnv::OSEnv() : status_(0) {}

OSEnv::~OSEnv() = default;

MString OSEnv::getEnv(const char* name) {
  MString key(name);
  key.removeAll('%');
  // A null name skips the lookup and reports -1.
  const char* value = name == nullptr ? nullptr : qel::port::environmentValue(key.cStr());
  if (value == nullptr) {
    status_ = -1;
    return MString();
  }
  status_ = 0;
  return MString(value);
}
