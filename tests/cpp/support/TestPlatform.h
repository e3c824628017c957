// Test support: what the tests need to know about, or do on, the platform
// they run on, from sources independent of the library's own platform layer.
// One implementation per platform (support/posix, support/windows); the
// tests themselves never ask which platform it is.
#ifndef QEL_TESTS_SUPPORT_TESTPLATFORM_H_
#define QEL_TESTS_SUPPORT_TESTPLATFORM_H_

#include <cstdint>
#include <string>

namespace qel::testing {

// Sets the variable in the runtime's environment; value null unsets it.
void setEnvironmentVariable(const char* name, const char* value);

// Whether a variable set to "" is still set in the runtime's environment
// (the Windows runtime removes it).
bool environmentHoldsEmptyValues();

// Makes the runtime read TZ again.
void reloadTimeZone();

// A new directory of the caller's own under the system's temporary
// directory; empty on failure.
std::string makeTempDirectory();

// Switches every locale category of the process to the locale with this
// POSIX name ("C", "C.UTF-8", "ja_JP.SJIS"), or to this platform's
// equivalent (on Windows a code page for the multibyte functions too).
// False when the platform lacks it.
bool switchLocale(const char* posixName);
// What the locale is now, for restoreLocale().
std::string savedLocale();
void restoreLocale(const std::string& saved);

// Facts about this process and machine.
std::uint32_t systemThreadId();
std::string systemHostName();
std::string systemUserName();
std::string systemExecutablePath();  // with the platform's own separators
int systemMajorVersion();

// The name a program given as "dir/name" (no extension) is run by.
std::string programNameAsRun(const char* name);

// A program and its command line (the arguments after the program name).
struct TestProgram {
  std::string program;
  std::string arguments;
};
// Ends at once with the exit code.
TestProgram programExitingWith(int code);
// Runs for about the given seconds, with a child of its own meanwhile.
TestProgram programRunningFor(int seconds);
// Writes the text (plain words) and a line end on its standard output.
TestProgram programPrinting(const std::string& text);
// Writes "NAME=value" and a line end on its standard output when the
// variable is set in its environment, nothing there when it is not.
TestProgram programShowingVariable(const std::string& name);

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_TESTPLATFORM_H_
