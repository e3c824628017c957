#include "support/TestPlatform.h"

#include <windows.h>
// After windows.h, which they need.
#include <direct.h>
#include <mbctype.h>
#include <time.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace qel::testing {

namespace {

// Windows names for the POSIX locales the tests ask for, and the code page
// the runtime's multibyte functions then use.
struct LocaleEquivalent {
  const char* posixName;
  const char* windowsName;
  int codePage;
};

constexpr LocaleEquivalent kLocales[] = {
    {"C", "C", _MB_CP_SBCS},
    {"C.UTF-8", "C", CP_UTF8},
    {"ja_JP.SJIS", "Japanese_Japan.932", 932},
};

}  // namespace

void setEnvironmentVariable(const char* name, const char* value) {
  // "NAME=" removes the variable from the runtime's environment.
  const std::string assignment = std::string(name) + "=" + (value != nullptr ? value : "");
  _putenv(assignment.c_str());
  // The system's copy too, which children inherit. (The runtime's copy
  // cannot hold an empty value: "NAME=" unsets it there.)
  SetEnvironmentVariableA(name, value);
}

bool environmentHoldsEmptyValues() { return false; }

void reloadTimeZone() { _tzset(); }

std::string makeTempDirectory() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "qeltest-" + std::to_string(seed() % 1000000000u);
    std::string path = (base / name).string();
    if (_mkdir(path.c_str()) == 0) return path;
  }
  return std::string();
}

bool switchLocale(const char* posixName) {
  for (const LocaleEquivalent& l : kLocales) {
    if (std::string(posixName) == l.posixName) {
      if (std::setlocale(LC_ALL, l.windowsName) == nullptr) return false;
      return _setmbcp(l.codePage) == 0;
    }
  }
  return std::setlocale(LC_ALL, posixName) != nullptr;
}

std::string savedLocale() {
  const char* name = std::setlocale(LC_ALL, nullptr);
  return std::to_string(_getmbcp()) + "|" + (name != nullptr ? name : "C");
}

void restoreLocale(const std::string& saved) {
  const std::size_t bar = saved.find('|');
  std::setlocale(LC_ALL, saved.substr(bar + 1).c_str());
  const int codePage = std::atoi(saved.substr(0, bar).c_str());
  _setmbcp(codePage != 0 ? codePage : _MB_CP_SBCS);
}

std::uint32_t systemThreadId() { return static_cast<std::uint32_t>(GetCurrentThreadId()); }

std::string systemHostName() {
  const char* name = std::getenv("COMPUTERNAME");
  return name != nullptr ? name : "";
}

std::string systemUserName() {
  const char* name = std::getenv("USERNAME");
  return name != nullptr ? name : "";
}

std::string systemExecutablePath() {
  // The UTF-16 query, not the library's ANSI one, converted back.
  wchar_t wide[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, wide, MAX_PATH * 4);
  if (n == 0 || n >= MAX_PATH * 4) return "";
  char narrow[MAX_PATH * 8];
  const int k = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(n), narrow, sizeof narrow,
                                    nullptr, nullptr);
  return std::string(narrow, k > 0 ? static_cast<std::size_t>(k) : 0);
}

int systemMajorVersion() {
  // KUSER_SHARED_DATA, mapped read-only into every process at this address:
  // NtMajorVersion at offset 0x26C, as the kernel reports it.
  return static_cast<int>(*reinterpret_cast<const volatile ULONG*>(0x7FFE026C));
}

std::string programNameAsRun(const char* name) {
  std::string run = name;
  for (char& c : run) {
    if (c == '/') c = '\\';
  }
  return run + ".exe";
}

TestProgram programExitingWith(int code) {
  return {"C:\\windows\\system32\\cmd.exe", "/c exit " + std::to_string(code)};
}

TestProgram programRunningFor(int seconds) {
  // ping waits a second between its echoes: a sleep cmd.exe lacks.
  return {"C:\\windows\\system32\\cmd.exe",
          "/c ping -n " + std::to_string(seconds + 1) + " 127.0.0.1 >nul"};
}

TestProgram programPrinting(const std::string& text) {
  return {"C:\\windows\\system32\\cmd.exe", "/c echo " + text};
}

TestProgram programShowingVariable(const std::string& name) {
  // set lists every variable whose name begins so; an unset one is reported
  // on standard error.
  return {"C:\\windows\\system32\\cmd.exe", "/c set " + name};
}

}  // namespace qel::testing
