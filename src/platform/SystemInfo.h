// Facts about the running process and machine.
//
// Each query either fills `out` completely and returns true, or returns
// false and leaves `out` empty; none of them truncates. Texts are the
// system's own bytes, unconverted.
#ifndef QEL_PLATFORM_SYSTEMINFO_H_
#define QEL_PLATFORM_SYSTEMINFO_H_

#include <cstdint>
#include <string>

namespace qel::port {

// The operating system's id of the calling thread (not the runtime's thread
// handle): what a debugger or `ps -L` shows.
std::uint32_t currentThreadId();

// The machine's network name as the system reports it (POSIX: gethostname).
bool hostName(std::string& out);

// The login name of the effective user (POSIX: the password database entry
// of geteuid()).
bool effectiveUserName(std::string& out);

// The full path of the executable the process was started from, with the
// platform's own separators (Linux: the target of /proc/self/exe).
bool executablePath(std::string& out);

struct OsVersionNumbers {
  int major;
  int minor;
};

// The version of the running operating system (Linux: the leading numbers of
// the kernel release, "6.1.0-18-amd64" gives 6 and 1).
bool queryOsVersion(OsVersionNumbers& out);

}  // namespace qel::port

#endif  // QEL_PLATFORM_SYSTEMINFO_H_
