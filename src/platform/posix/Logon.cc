/*
 * Authenticates a local account through PAM and keeps the open transaction for starting programs
 * as that account. logon() requires root, a loaded libpam and a configured service, reads the
 * account's ids, home, shell and groups, then runs authentication and account checks with a
 * conversation that answers hidden prompts with the password. The token owns the PAM handle:
 * openSession() sets credentials and opens a session, closeSession() undoes both, and the
 * destructor does that and then ends the transaction. environment() gives PAM's variables with the
 * account's own HOME, USER, LOGNAME, SHELL and a fixed PATH in place of any PAM values.
 */
#include "platform/Logon.h"

#include <grp.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/SystemError.h"
#include "platform/posix/PamErrors.h"
#include "platform/posix/PamLibrary.h"

namespace qel::port {

const char* const kLogonService = "qelnative";

namespace {

// The token keeps the handle as void*; this turns it back for the PAM calls.
pam_handle_t* pam(void* handle) { return static_cast<pam_handle_t*>(handle); }

// Only called once a logon has loaded PAM (a token exists).
const PamFunctions& lib() { return *pamLibrary(); }

// Stores code as the thread's last system error and returns false, so callers can write return
// fail(...).
bool fail(std::uint32_t code) {
  setLastSystemError(code);
  return false;
}

// Answers PAM's prompts: the password to hidden ones, nothing to the rest.
int converse(int count, const pam_message** messages, pam_response** responses, void* data) {
  // Zero, negative or more than PAM_MAX_NUM_MSG prompts are refused as a conversation error.
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  // calloc zeroes every reply, so prompts that are skipped carry a null resp.
  auto* replies = static_cast<pam_response*>(
      std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
  if (replies == nullptr) return PAM_BUF_ERR;
  const auto* password = static_cast<const char*>(data);
  for (int i = 0; i < count; ++i) {
    if (messages[i]->msg_style != PAM_PROMPT_ECHO_OFF) continue;
    // A null password is answered with an empty string.
    replies[i].resp = strdup(password != nullptr ? password : "");
    if (replies[i].resp == nullptr) {
      // On a failed copy, the passwords already copied are wiped and freed before the array, so no
      // copy is left behind.
      for (int j = 0; j < i; ++j) {
        if (replies[j].resp != nullptr) {
          explicit_bzero(replies[j].resp, std::strlen(replies[j].resp));
          std::free(replies[j].resp);
        }
      }
      std::free(replies);
      return PAM_BUF_ERR;
    }
  }
  *responses = replies;  // PAM frees them
  return PAM_SUCCESS;
}

// Only the existence of a service file in either directory is checked, not its contents.
bool serviceConfigured() {
  struct stat st {};
  const std::string name = std::string("/etc/pam.d/") + kLogonService;
  const std::string vendor = std::string("/usr/lib/pam.d/") + kLogonService;
  return stat(name.c_str(), &st) == 0 || stat(vendor.c_str(), &st) == 0;
}

// The account's identity from the password and group databases.
bool lookUpAccount(const char* user, AccountIdentity* id) {
  // sysconf answers -1 when it has no limit; 16384 bytes are used then.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A buffer too small for the entry doubles, up to 1 MiB.
  while (getpwnam_r(user, &pw, buf.data(), buf.size(), &found) == ERANGE &&
         buf.size() < (std::size_t{1} << 20)) {
    // 16384 becomes 32768, then 65536, and so on; the loop stops at the first result other than
    // ERANGE or once the buffer reaches 1 MiB.
    buf.resize(buf.size() * 2);
  }
  // No entry and a failed lookup both leave found null and are both reported as an unknown user.
  if (found == nullptr) return fail(pamErrorCode(PAM_USER_UNKNOWN));
  id->uid = pw.pw_uid;
  id->gid = pw.pw_gid;
  // The strings are copied into id because pw points into buf, which is freed on return.
  id->name = pw.pw_name;
  id->home = pw.pw_dir != nullptr ? pw.pw_dir : "/";
  // An empty or missing shell falls back to /bin/sh.
  id->shell = pw.pw_shell != nullptr && *pw.pw_shell != '\0' ? pw.pw_shell : "/bin/sh";
  int count = 32;
  std::vector<gid_t> groups;
  for (;;) {
    groups.resize(static_cast<std::size_t>(count));
    int n = count;
    // getgrouplist returns -1 when the array is too small and sets n to the count it needs; with
    // 40 groups, the call with 32 fails, sets n to 40, and the retry with 40 succeeds.
    if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &n) >= 0) {
      groups.resize(static_cast<std::size_t>(n));
      break;
    }
    // A count that does not grow, or one above 65536, ends the loop instead of retrying.
    if (n <= count || n > 65536) return fail(ENOMEM);
    count = n;
  }
  id->groups.assign(groups.begin(), groups.end());
  return true;
}

}  // namespace

// The domain is ignored on this platform.
std::unique_ptr<LogonToken> LogonToken::logon(const char* user, const char* /*domain*/,
                                              const char* password) {
  if (user == nullptr || *user == '\0') {
    fail(EINVAL);
    return nullptr;
  }
  if (geteuid() != 0) {
    fail(EPERM);  // only root may start programs as someone else
    return nullptr;
  }
  if (pamLibrary() == nullptr) {
    fail(kPamLibraryMissing);
    return nullptr;
  }
  if (!serviceConfigured()) {
    fail(kPamServiceMissing);
    return nullptr;
  }
  // The account is looked up before PAM starts, so an unknown user fails without opening a
  // transaction.
  std::unique_ptr<LogonToken> token(new LogonToken());
  if (!lookUpAccount(user, &token->identity_)) return nullptr;

  // pam_conv takes a non-const pointer; converse only reads the password through it.
  const pam_conv conversation{converse, const_cast<char*>(password)};
  pam_handle_t* handle = nullptr;
  int rc = lib().start(kLogonService, user, &conversation, &handle);
  if (rc != PAM_SUCCESS) {
    // pam_start can leave a handle even when it fails; it is ended here because the token does not
    // own it yet.
    if (handle != nullptr) lib().end(handle, rc);
    fail(pamErrorCode(rc));
    return nullptr;
  }
  // Stored before authenticating, so every later failure leaves the token's destructor to end the
  // transaction.
  token->handle_ = handle;
  rc = lib().authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
  // Account checks run only after authentication succeeds; PAM_DISALLOW_NULL_AUTHTOK makes both
  // reject an empty password.
  if (rc == PAM_SUCCESS) rc = lib().acctMgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
  // The conversation keeps a pointer to the caller's password; nothing may
  // call it once logon() returns.
  const pam_conv silent{converse, nullptr};
  // Replaced before rc is checked, so the failure path drops the password pointer too.
  lib().setItem(handle, PAM_CONV, &silent);
  if (rc != PAM_SUCCESS) {
    fail(pamErrorCode(rc));
    return nullptr;  // the destructor ends the PAM transaction
  }
  return token;
}

LogonToken::~LogonToken() {
  const PreservedSystemError keep;
  // The session and credentials are torn down before the transaction ends.
  closeSession();
  if (handle_ != nullptr) lib().end(pam(handle_), PAM_SUCCESS);
}

bool LogonToken::openSession() {
  // A second call while a session is open does nothing.
  if (sessionOpen_) return true;
  int rc = PAM_SUCCESS;
  // closeSession() deletes the credentials, so opening again after a close sets them again.
  if (!credentialsSet_) {
    rc = lib().setcred(pam(handle_), PAM_ESTABLISH_CRED | PAM_SILENT);
    if (rc != PAM_SUCCESS) return fail(pamErrorCode(rc));
    credentialsSet_ = true;
  }
  rc = lib().openSession(pam(handle_), PAM_SILENT);
  // If the session does not open, the credentials stay set until closeSession() or the destructor
  // deletes them.
  if (rc != PAM_SUCCESS) return fail(pamErrorCode(rc));
  sessionOpen_ = true;
  return true;
}

bool LogonToken::closeSession() {
  if (sessionOpen_) {
    const int rc = lib().closeSession(pam(handle_), PAM_SILENT);
    // On failure the session stays marked open and the credentials are kept, so a later call can
    // try again.
    if (rc != PAM_SUCCESS) return fail(pamErrorCode(rc));
    sessionOpen_ = false;
  }
  if (credentialsSet_) {
    // The result of deleting the credentials is not checked.
    lib().setcred(pam(handle_), PAM_DELETE_CRED | PAM_SILENT);
    credentialsSet_ = false;
  }
  return true;
}

bool LogonToken::environment(std::vector<std::string>* out) const {
  out->clear();
  bool ok = true;
  // The caller frees PAM's list and each of its strings; a null list is reported as ENOMEM, but
  // the fixed entries are still added.
  char** list = lib().getenvlist(pam(handle_));
  if (list == nullptr) {
    ok = fail(ENOMEM);
  } else {
    for (char** e = list; *e != nullptr; ++e) {
      out->emplace_back(*e);
      std::free(*e);
    }
    std::free(list);
  }
  // These entries replace any that PAM supplied under the same names.
  const std::pair<const char*, std::string> fixed[] = {
      {"HOME", identity_.home},
      {"USER", identity_.name},
      {"LOGNAME", identity_.name},
      {"SHELL", identity_.shell},
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
  };
  for (const auto& [name, value] : fixed) {
    const std::string prefix = std::string(name) + "=";
    for (auto it = out->begin(); it != out->end();) {
      // The prefix includes '=', so HOME=/x is removed and HOMEDIR=/y is kept.
      it = it->compare(0, prefix.size(), prefix) == 0 ? out->erase(it) : it + 1;
    }
    out->push_back(prefix + value);
  }
  return ok;
}

}  // namespace qel::port
