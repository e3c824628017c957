// Logon on Windows: LogonUserA for an interactive logon's primary token,
// LoadUserProfileA for the session (the account's registry hive and
// profile directory), CreateEnvironmentBlock for the account's own
// environment. The token is what CreateProcessAsUserA starts the child
// with (AccountIdentity::systemToken).
#include "platform/Logon.h"

#include <windows.h>
// After windows.h, which they need.
#include <userenv.h>

#include <cstring>

#include "platform/SystemError.h"

namespace qel::port {

// The name PAM knows the logon by on POSIX; Windows asks no service.
const char* const kLogonService = "qelnative";

namespace {

// The profile directory of the account ("C:\Users\alice"); empty when the
// system has none for it yet.
std::string profileDirectory(HANDLE token) {
  DWORD size = 0;
  GetUserProfileDirectoryA(token, nullptr, &size);
  if (size == 0) return std::string();
  std::string dir(size, '\0');
  if (GetUserProfileDirectoryA(token, dir.data(), &size) == FALSE) return std::string();
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

// A UTF-16 "NAME=value" text in the ANSI code page.
std::string narrow(const wchar_t* text, std::size_t length) {
  const int n =
      WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  }
  return out;
}

}  // namespace

std::unique_ptr<LogonToken> LogonToken::logon(const char* user, const char* domain,
                                              const char* password) {
  if (user == nullptr || *user == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE token = nullptr;
  if (LogonUserA(user, domain, password != nullptr ? password : "", LOGON32_LOGON_INTERACTIVE,
                 LOGON32_PROVIDER_DEFAULT, &token) == FALSE) {
    return nullptr;
  }
  std::unique_ptr<LogonToken> logon(new LogonToken());
  logon->handle_ = token;
  logon->identity_.name = user;
  logon->identity_.systemToken = token;
  logon->identity_.home = profileDirectory(token);
  return logon;
}

LogonToken::~LogonToken() {
  const PreservedSystemError keep;
  closeSession();
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

bool LogonToken::openSession() {
  if (sessionOpen_) return true;
  PROFILEINFOA profile{};
  profile.dwSize = sizeof profile;
  profile.dwFlags = PI_NOUI;
  profile.lpUserName = identity_.name.data();
  if (LoadUserProfileA(static_cast<HANDLE>(handle_), &profile) == FALSE) return false;
  profile_ = profile.hProfile;
  sessionOpen_ = true;
  // A first logon creates the profile directory only now.
  if (identity_.home.empty()) identity_.home = profileDirectory(static_cast<HANDLE>(handle_));
  return true;
}

bool LogonToken::closeSession() {
  if (sessionOpen_) {
    if (UnloadUserProfile(static_cast<HANDLE>(handle_), static_cast<HANDLE>(profile_)) == FALSE) {
      return false;
    }
    sessionOpen_ = false;
    profile_ = nullptr;
  }
  return true;
}

bool LogonToken::environment(std::vector<std::string>* out) const {
  out->clear();
  void* block = nullptr;
  // The account's own variables only, none of this process's.
  if (CreateEnvironmentBlock(&block, static_cast<HANDLE>(handle_), FALSE) != FALSE) {
    for (const auto* e = static_cast<const wchar_t*>(block); *e != L'\0'; e += wcslen(e) + 1) {
      out->push_back(narrow(e, wcslen(e)));
    }
    DestroyEnvironmentBlock(block);
    return true;
  }
  // Without it, what the account's programs cannot start without.
  const PreservedSystemError keep;
  char system[MAX_PATH];
  const UINT n = GetSystemWindowsDirectoryA(system, MAX_PATH);
  if (n > 0 && n < MAX_PATH) out->push_back(std::string("SystemRoot=") + system);
  out->push_back("USERNAME=" + identity_.name);
  if (!identity_.home.empty()) out->push_back("USERPROFILE=" + identity_.home);
  return false;
}

}  // namespace qel::port
