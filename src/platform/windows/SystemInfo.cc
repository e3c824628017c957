#include "platform/SystemInfo.h"

#include <windows.h>
// After windows.h, which it needs.
#include <lmcons.h>

#include <vector>

namespace qel::port {

namespace {

// RtlGetVersion reports the version as it is: GetVersionEx answers 6.2
// (Windows 8) to every program without a manifest naming later versions,
// which a JVM's host program may not have.
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);

}  // namespace

std::uint32_t currentThreadId() { return static_cast<std::uint32_t>(GetCurrentThreadId()); }

bool hostName(std::string& out) {
  out.clear();
  char buf[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof buf;
  if (GetComputerNameA(buf, &size) == FALSE) {
    return false;
  }
  out.assign(buf, size);
  return true;
}

bool effectiveUserName(std::string& out) {
  out.clear();
  char buf[UNLEN + 1];
  DWORD size = sizeof buf;
  if (GetUserNameA(buf, &size) == FALSE || size == 0) {
    return false;
  }
  out.assign(buf, size - 1);  // size counts the terminator here
  return true;
}

bool executablePath(std::string& out) {
  out.clear();
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) {
      return false;
    }
    // A result that fills the buffer has been cut short.
    if (n < buf.size()) {
      out.assign(buf.data(), n);
      return true;
    }
    if (buf.size() >= (1u << 16)) {
      return false;
    }
    buf.resize(buf.size() * 2);
  }
}

bool queryOsVersion(OsVersionNumbers& out) {
  out = OsVersionNumbers{0, 0};
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const auto rtlGetVersion =
      ntdll != nullptr ? reinterpret_cast<RtlGetVersionFn>(
                             reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                       : nullptr;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (rtlGetVersion != nullptr && rtlGetVersion(&info) == 0) {
    out.major = static_cast<int>(info.dwMajorVersion);
    out.minor = static_cast<int>(info.dwMinorVersion);
    return true;
  }
  OSVERSIONINFOA legacy{};
  legacy.dwOSVersionInfoSize = sizeof legacy;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (GetVersionExA(&legacy) == FALSE) {
    return false;
  }
#pragma GCC diagnostic pop
  out.major = static_cast<int>(legacy.dwMajorVersion);
  out.minor = static_cast<int>(legacy.dwMinorVersion);
  return true;
}

}  // namespace qel::port
