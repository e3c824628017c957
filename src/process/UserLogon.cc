/*
 * Implements UserLogon's three steps. logonAsUser takes a platform logon token for the user name,
 * domain and password; loadProfile opens a session on that token; unloadProfile closes it. Each
 * step sets status_ and the loggedOn_ or profileLoaded_ flag, and logs failures through log_. The
 * order matters: loadProfile fails without a token, and unloadProfile does nothing when no profile
 * is loaded. The password is wiped in place whenever it is replaced and on destruction, and dump
 * reports every field except the password.
 */
#include "process/UserLogon.h"

#include <ostream>

#include "foundation/SecureWipe.h"
#include "platform/SystemError.h"
#include "process/ReportLayout.h"
#include "qelLib/qelTerminate.h"

namespace {

constexpr const char* kReportFile = "w:\\CPP\\Src\\core\\qelLib\\OS\\UserLogon";

// Any other value, such as one passed to setLogonType outside the three constants, prints as
// Unknown.
const char* logonTypeName(std::uint32_t type) {
  switch (type) {
    case UserLogon::kLogonInteractive:
      return "LOGON32_LOGON_INTERACTIVE";
    case UserLogon::kLogonBatch:
      return "LOGON32_LOGON_BATCH";
    case UserLogon::kLogonService:
      return "LOGON32_LOGON_SERVICE";
    default:
      return "Unknown";
  }
}

const char* trueFalse(int flag) { return flag != 0 ? "True" : "False"; }

// Overwrites the whole block and empties the text.
void wipe(MString& s) {
  // An MString with no block has nothing to overwrite; capacity + 1 bytes reaches the terminator
  // as well.
  if (s.cStr() == nullptr) return;
  qel::secureWipe(const_cast<char*>(s.cStr()), static_cast<std::size_t>(s.capacity()) + 1);
  s.clear();
}

// Null for an empty text, as the logon takes "none".
const char* orNull(const MString& s) { return s.isEmpty() != 0 ? nullptr : s.cStr(); }

}  // namespace

UserLogon::UserLogon() { log_.setClassName("UserLogon"); }

UserLogon::~UserLogon() {
  // Releasing the token closes any open session; only then is the password wiped.
  token_.reset();
  wipe(logonPassword_);
}

void UserLogon::setPassword(const char* password) {
  wipe(logonPassword_);
  logonPassword_ = MString(password);
}

int UserLogon::isSameObject(const UserLogon& other) { return this == &other ? 1 : 0; }

int UserLogon::operator==(const UserLogon& other) {
  // Tokens are compared as pointers, so two logged-on objects match only when they hold the very
  // same token object.
  return token_ == other.token_ && logonType_ == other.logonType_ && loggedOn_ == other.loggedOn_ &&
                 profileLoaded_ == other.profileLoaded_ && (account_ == other.account_) != 0 &&
                 (logonUser_ == other.logonUser_) != 0 && (domain_ == other.domain_) != 0
             ? 1
             : 0;
}

int UserLogon::operator!=(const UserLogon& other) { return (*this == other) != 0 ? 0 : 1; }

int UserLogon::logonAsUser() {
  if (logonUser_.isEmpty() != 0) {
    qelTerminate(kReportFile, 191, "User must be defined to logon.");
    log_.setMethodName("logonAsUser").setMessageKey("ERR_NoUserAccount").logAppError();
    loggedOn_ = 0;
    return 0;
  }
  // A token left from an earlier logon goes first, its session closed.
  token_.reset();
  // Resetting the token closed the session of any loaded profile, so the flag drops with it;
  // otherwise unloadProfile would try to close a session on the new token.
  profileLoaded_ = 0;
  // An empty domain or password is passed as null, not as empty text.
  token_ = qel::port::LogonToken::logon(logonUser_.cStr(), orNull(domain_), orNull(logonPassword_));
  if (token_ != nullptr) {
    status_ = 0;
    loggedOn_ = 1;
  } else {
    log_.setMethodName("logonAsUser").setOSError(-1);
    log_.setMessageKey("ERR_LogonUser").addArgument(logonUser_.cStr()).logOSError(-1);
    status_ = -1;
    loggedOn_ = 0;
  }
  return loggedOn_;
}

int UserLogon::loadProfile() {
  if (token_ != nullptr && token_->openSession()) {
    status_ = 0;
    profileLoaded_ = 1;
    return 1;
  }
  status_ = -1;
  profileLoaded_ = 0;
  log_.setMethodName("loadProfile");
  if (token_ == nullptr) {  // not logged on: nothing the system refused
    log_.setMessageKey("ERR_ProfileNotLoaded").addArgument(logonUser_.cStr()).logAppError();
    return 0;
  }
  log_.setOSError(-1);
  log_.setMessageKey("ERR_ProfileNotLoaded").addArgument(logonUser_.cStr()).logOSError(-1);
  return 0;
}

int UserLogon::unloadProfile() {
  // With no profile loaded or no token, there is nothing to close, so this counts as success and
  // cleanup may call it at any time.
  if (profileLoaded_ == 0 || token_ == nullptr) return 1;
  if (token_->closeSession()) {
    status_ = 0;
    profileLoaded_ = 0;
    return 1;
  }
  status_ = -1;
  log_.setMethodName("unloadProfile").setOSError(-1);
  log_.setMessageKey("ERR_ProfileNotUnloaded").addArgument(logonUser_.cStr()).logOSError(-1);
  return 0;
}

void UserLogon::dump(const char* title, int indent, std::ostream& out) {
  qel::writeReportHeader("UserLogon", title, indent, out);
  dumpData(indent, out);
}

void UserLogon::dumpData(int indent, std::ostream& out) {
  const std::string pad(indent > 0 ? static_cast<std::size_t>(indent) : 0, ' ');
  out << pad << "Account:        " << account_ << '\n';
  out << pad << "User Name:      " << logonUser_ << '\n';
  out << pad << "domain:         " << domain_ << "\n\n";
  out << pad << "Logon Type:     " << logonTypeName(logonType_) << '\n';
  out << pad << "Logged On:      " << trueFalse(loggedOn_) << '\n';
  out << pad << "Profile Loaded: " << trueFalse(profileLoaded_) << "\n\n";
  // status_ changes only in the three logon steps, so a fresh object reports Succeeded.
  out << pad << "Status:         " << (status_ != 0 ? "Failed" : "Succeeded") << "\n\n";
}
