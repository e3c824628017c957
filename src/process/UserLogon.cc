#include "process/UserLogon.h"

#include <ostream>

#include "platform/SystemError.h"
#include "process/ReportLayout.h"
#include "qelLib/qelTerminate.h"

namespace {

constexpr const char* kReportFile = "w:\\CPP\\Src\\core\\qelLib\\OS\\UserLogon";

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

}  // namespace

UserLogon::UserLogon() { log_.setClassName("UserLogon"); }

UserLogon::~UserLogon() { token_ = 0; }

int UserLogon::isSameObject(const UserLogon& other) { return this == &other ? 1 : 0; }

int UserLogon::operator==(const UserLogon& other) {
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
  // No logon service on this platform yet: the logon fails as refused.
  qel::port::setLastSystemError(1);  // EPERM
  log_.setMethodName("logonAsUser").setOSError(-1);
  log_.setMessageKey("ERR_LogonUser").addArgument(logonUser_.cStr()).logOSError(-1);
  token_ = 0;
  status_ = -1;
  loggedOn_ = 0;
  return loggedOn_;
}

int UserLogon::loadProfile() {
  qel::port::setLastSystemError(1);  // EPERM
  status_ = -1;
  profileLoaded_ = 0;
  log_.setMethodName("loadProfile").setOSError(-1);
  log_.setMessageKey("ERR_ProfileNotLoaded").addArgument(logonUser_.cStr()).logOSError(-1);
  return 0;
}

int UserLogon::unloadProfile() {
  if (profileLoaded_ == 0 || token_ == 0) return 1;
  status_ = 0;
  profileLoaded_ = 0;
  return 1;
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
  out << pad << "Status:         " << (status_ != 0 ? "Failed" : "Succeeded") << "\n\n";
}
