/*
 * Implements the test platform layer for POSIX directly on libc and system calls. The environment
 * is set with setenv and unsetenv, temporary directories are made with mkdtemp, and locales are
 * switched with setlocale. Process facts come from gettid, gethostname, the password database,
 * /proc/self/exe and uname. Each test program is /bin/sh with a -c script in double quotes.
 */
#include "support/TestPlatform.h"

#include <pwd.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <time.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace qel::testing {

void setEnvironmentVariable(const char* name, const char* value) {
  if (value != nullptr) {
    // The last argument, 1, overwrites an existing value.
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// setenv keeps a variable set to "" as set.
bool environmentHoldsEmptyValues() { return true; }

void reloadTimeZone() { tzset(); }

std::string makeTempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qeltest-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place inside the string's buffer and creates the directory with
  // owner-only permissions.
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

bool switchLocale(const char* posixName) { return std::setlocale(LC_ALL, posixName) != nullptr; }

std::string savedLocale() {
  const char* name = std::setlocale(LC_ALL, nullptr);
  return name != nullptr ? name : "C";
}

void restoreLocale(const std::string& saved) { std::setlocale(LC_ALL, saved.c_str()); }

std::uint32_t systemThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

std::string systemHostName() {
  char host[256] = {};
  // One byte is kept back, so the zero-filled buffer stays terminated even when the name fills the
  // rest.
  return gethostname(host, sizeof host - 1) == 0 ? host : "";
}

std::string systemUserName() {
  const passwd* pw = getpwuid(geteuid());
  return pw != nullptr ? pw->pw_name : "";
}

std::string systemExecutablePath() {
  char resolved[PATH_MAX];
  return realpath("/proc/self/exe", resolved) != nullptr ? resolved : "";
}

int systemMajorVersion() {
  utsname names{};
  // atoi reads only the leading digits of a release such as "6.1.0", giving 6.
  return uname(&names) == 0 ? std::atoi(names.release) : -1;
}

std::string programNameAsRun(const char* name) { return name; }

TestProgram programExitingWith(int code) {
  return {"/bin/sh", "-c \"exit " + std::to_string(code) + "\""};
}

TestProgram programRunningFor(int seconds) {
  const std::string s = std::to_string(seconds);
  // The first sleep runs in the background as the shell's child, while the second keeps the shell
  // waiting for the same time.
  return {"/bin/sh", "-c \"sleep " + s + " & sleep " + s + "\""};
}

TestProgram programPrinting(const std::string& text) {
  return {"/bin/sh", "-c \"echo " + text + "\""};
}

TestProgram programShowingVariable(const std::string& name) {
  // The pattern is anchored at the line start and ends with '=', so only NAME itself matches, and
  // grep prints nothing when the variable is unset.
  return {"/bin/sh", "-c \"env | grep '^" + name + "='\""};
}

}  // namespace qel::testing
