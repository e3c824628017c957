// Logon: an authenticated account, the session opened for it, and what a
// program started under it needs (its identity and environment).
//
// POSIX: authentication and account checks through PAM under the service
// kLogonService, whose configuration must use only pam_unix (PAM runs inside
// this process: modules that change the caller's own limits, login uid or
// cgroup would change ours). Logging on needs root.
//
// Failures set the calling thread's last system error; PAM's own results
// are given codes whose systemErrorText() is PAM's text.
#ifndef QEL_PLATFORM_LOGON_H_
#define QEL_PLATFORM_LOGON_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel::port {

// The PAM service name (its configuration: /etc/pam.d/qelnative).
extern const char* const kLogonService;

// Who a child runs as.
struct AccountIdentity {
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::vector<std::uint32_t> groups;  // supplementary groups, the primary one included
  std::string name;
  std::string home;
  std::string shell;
  // Windows: the logon's primary token (a HANDLE) a child is created with,
  // owned by the LogonToken. Unused elsewhere.
  void* systemToken = nullptr;
};

class LogonToken {
 public:
  // Authenticates user (domain is not used on POSIX) with password (null:
  // none) and checks that the account may be used. Null on failure.
  static std::unique_ptr<LogonToken> logon(const char* user, const char* domain,
                                           const char* password);

  // Closes an open session, then ends the logon.
  ~LogonToken();
  LogonToken(const LogonToken&) = delete;
  LogonToken& operator=(const LogonToken&) = delete;

  // The account's session: credentials established and session opened, and
  // the reverse. False on failure (the session stays as it was).
  bool openSession();
  bool closeSession();
  bool sessionOpen() const { return sessionOpen_; }

  const AccountIdentity& identity() const { return identity_; }

  // "NAME=value" texts for a program started under the account: the
  // session's environment, then HOME, USER, LOGNAME, SHELL of the account
  // and a fixed PATH. False when the session's environment could not be
  // read (out holds the fixed variables only).
  bool environment(std::vector<std::string>* out) const;

 private:
  LogonToken() = default;

  void* handle_ = nullptr;                    // the PAM handle; Windows: the logon token
  [[maybe_unused]] void* profile_ = nullptr;  // Windows: the loaded profile's registry key
  bool sessionOpen_ = false;
  bool credentialsSet_ = false;
  AccountIdentity identity_;
};

}  // namespace qel::port

#endif  // QEL_PLATFORM_LOGON_H_
