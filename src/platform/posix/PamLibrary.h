// PAM, loaded when a logon first needs it. The library itself never links
// libpam: a system without it loads the library and only logons fail, with
// the loader's reason.
#ifndef QEL_PLATFORM_POSIX_PAMLIBRARY_H_
#define QEL_PLATFORM_POSIX_PAMLIBRARY_H_

#include <security/pam_appl.h>

#include <string>

namespace qel::port {

// The PAM functions the logon calls.
struct PamFunctions {
  int (*start)(const char*, const char*, const pam_conv*, pam_handle_t**);
  int (*end)(pam_handle_t*, int);
  int (*authenticate)(pam_handle_t*, int);
  int (*acctMgmt)(pam_handle_t*, int);
  int (*setItem)(pam_handle_t*, int, const void*);
  int (*setcred)(pam_handle_t*, int);
  int (*openSession)(pam_handle_t*, int);
  int (*closeSession)(pam_handle_t*, int);
  char** (*getenvlist)(pam_handle_t*);
  const char* (*strerror)(pam_handle_t*, int);
};

// Loads `file` and finds every function; on failure says why in `reason`.
// The library stays loaded for the life of the process (PAM's modules may
// keep state in it).
bool loadPam(const char* file, PamFunctions* out, std::string* reason);

// libpam.so.0's functions, loaded by the first call (once per process), or
// nullptr when it cannot be loaded.
const PamFunctions* pamLibrary();

// Why pamLibrary() answered nullptr ("" while it has not).
const std::string& pamLoadFailure();

}  // namespace qel::port

#endif  // QEL_PLATFORM_POSIX_PAMLIBRARY_H_
