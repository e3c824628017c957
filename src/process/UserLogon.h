// UserLogon: one account (account text, user name, domain, password, logon
// type) and the steps a launch under it needs: logging on, loading the
// account's profile and unloading it again.
//
// Failures are reported to the error log under the class name "UserLogon".
// The password is never written to a report, a trace line or the log.
//
// Ownership: the token of a successful logon is owned here; it is released
// (its open session closed first) by the next logon and by the destructor.
// The password is kept while the object may log on again, and wiped from
// memory when replaced and when the object is destroyed.
#ifndef QEL_PROCESS_USERLOGON_H_
#define QEL_PROCESS_USERLOGON_H_

#include <cstdint>
#include <iosfwd>

#include <memory>

#include "diagnostics/LogError.h"
#include "platform/Logon.h"
#include "qelLib/MString.h"

class UserLogon {
 public:
  static constexpr std::uint32_t kLogonInteractive = 2;
  static constexpr std::uint32_t kLogonBatch = 4;
  static constexpr std::uint32_t kLogonService = 5;

  UserLogon();
  ~UserLogon();
  UserLogon(const UserLogon&) = delete;
  UserLogon& operator=(const UserLogon&) = delete;

  // 1 only for this very object.
  virtual int isSameObject(const UserLogon& other);
  // Token, logon type, flags, account, user name and domain equal (the
  // password and the status are not compared).
  virtual int operator==(const UserLogon& other);
  virtual int operator!=(const UserLogon& other);

  // 1 when logged on, else 0 (an empty user name is a misuse).
  int logonAsUser();
  // 1 when the profile was loaded, else 0.
  int loadProfile();
  // 1 when the profile was unloaded or none was loaded, else 0.
  int unloadProfile();

  // The token as an opaque value; 0 when not logged on.
  std::intptr_t getToken() const { return reinterpret_cast<std::intptr_t>(token_.get()); }
  const qel::port::LogonToken* logonToken() const { return token_.get(); }
  MString getAccount() const { return account_; }
  MString& getLogonUser() { return logonUser_; }

  void dump(const char* title, int indent, std::ostream& out);
  void dumpData(int indent, std::ostream& out);

  void setAccount(const char* account) { account_ = MString(account != nullptr ? account : ""); }
  void setLogonUser(const char* user) { logonUser_ = MString(user != nullptr ? user : ""); }
  void setDomain(const char* domain) { domain_ = MString(domain != nullptr ? domain : ""); }
  void setLogonType(std::uint32_t type) { logonType_ = type; }
  // The old password is wiped first; null or empty: none.
  void setPassword(const char* password);
  int status() const { return status_; }
  int loggedOn() const { return loggedOn_; }
  int profileLoaded() const { return profileLoaded_; }

 private:
  int status_ = 0;
  std::unique_ptr<qel::port::LogonToken> token_;
  std::uint32_t logonType_ = kLogonBatch;
  MString logonPassword_;
  MString account_;
  MString logonUser_;
  MString domain_;
  int loggedOn_ = 0;
  int profileLoaded_ = 0;
  LogError log_;
};

#endif  // QEL_PROCESS_USERLOGON_H_
