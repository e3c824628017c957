// Files this library writes (logs, traces, captured output) are created
// private to the account that runs it, the Windows twin of mode 0600.
#ifndef QEL_PLATFORM_WINDOWS_PRIVATEFILE_H_
#define QEL_PLATFORM_WINDOWS_PRIVATEFILE_H_

namespace qel::port {

enum class PrivateFileMode {
  kTruncate,  // written from the start; an existing file is made private too
  kAppend,    // every write at the end; an existing file keeps its access
  kCreateNew  // only a name nothing has yet; otherwise ERROR_FILE_EXISTS
};

// A runtime descriptor (for _fdopen, _dup2) open for writing on path: a new
// file gets a protected access list granting the current user alone full
// access. Never opens through a symbolic link or junction, never a
// directory or device, never inherited by children. -1 on failure, with the
// last system error set.
int openPrivateFile(const char* path, PrivateFileMode mode);

}  // namespace qel::port

#endif  // QEL_PLATFORM_WINDOWS_PRIVATEFILE_H_
