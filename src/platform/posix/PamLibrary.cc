/*
 * Loads libpam once per process and resolves the ten functions the logon uses into a table,
 * keeping the result and any failure text for all later callers. loaded() performs the load inside
 * a function-local static initialiser, so callers that arrive while it runs wait for that single
 * load. pamLibrary() and pamLoadFailure() both read its one result.
 */
#include "platform/posix/PamLibrary.h"

#include <dlfcn.h>

namespace qel::port {

namespace {

struct Loaded {
  PamFunctions functions{};
  std::string failure;
  bool ok = false;
};

const Loaded& loaded() {
  static const Loaded* const once = [] {
    // Never freed, so the table and failure text stay valid for every caller until the process
    // exits.
    auto* l = new Loaded();  // lives as long as the process, as the library does
    l->ok = loadPam("libpam.so.0", &l->functions, &l->failure);
    return l;
  }();
  return *once;
}

template <typename F>
bool find(void* lib, const char* name, F* out, std::string* reason) {
  void* sym = dlsym(lib, name);
  if (sym == nullptr) {
    const char* why = dlerror();
    *reason = why != nullptr ? why : std::string(name) + " not found";
    return false;
  }
  *out = reinterpret_cast<F>(sym);
  return true;
}

}  // namespace

bool loadPam(const char* file, PamFunctions* out, std::string* reason) {
  // RTLD_NOW resolves all symbols at load time, so a missing dependency fails here rather than
  // during a logon.
  void* lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* why = dlerror();
    *reason = why != nullptr ? why : std::string(file) + ": cannot be loaded";
    return false;
  }
  PamFunctions f{};
  // && stops at the first symbol not found, leaving that symbol's reason in reason.
  const bool ok = find(lib, "pam_start", &f.start, reason) &&
                  find(lib, "pam_end", &f.end, reason) &&
                  find(lib, "pam_authenticate", &f.authenticate, reason) &&
                  find(lib, "pam_acct_mgmt", &f.acctMgmt, reason) &&
                  find(lib, "pam_set_item", &f.setItem, reason) &&
                  find(lib, "pam_setcred", &f.setcred, reason) &&
                  find(lib, "pam_open_session", &f.openSession, reason) &&
                  find(lib, "pam_close_session", &f.closeSession, reason) &&
                  find(lib, "pam_getenvlist", &f.getenvlist, reason) &&
                  find(lib, "pam_strerror", &f.strerror, reason);
  if (!ok) {
    // On a partial failure the handle is closed and out is left untouched.
    dlclose(lib);
    return false;
  }
  *out = f;
  return true;
}

const PamFunctions* pamLibrary() {
  const Loaded& l = loaded();
  // Null whenever the single load failed; pamLoadFailure() then holds why.
  return l.ok ? &l.functions : nullptr;
}

const std::string& pamLoadFailure() { return loaded().failure; }

}  // namespace qel::port
