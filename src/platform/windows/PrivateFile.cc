#include "platform/windows/PrivateFile.h"

#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "platform/SystemError.h"

namespace qel::port {

namespace {

// The process user's SID as text ("S-1-5-21-..."); empty on failure.
std::string processUserSid() {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == FALSE) return std::string();
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size > 0 ? size : 1);
  std::string text;
  if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != FALSE) {
    char* sid = nullptr;
    if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid) !=
        FALSE) {
      text = sid;
      LocalFree(sid);
    }
  }
  const PreservedSystemError keep;
  CloseHandle(token);
  return text;
}

// Owns a security descriptor the system allocated.
class OwnerOnlyDescriptor {
 public:
  OwnerOnlyDescriptor() {
    const std::string sid = processUserSid();
    if (sid.empty()) return;
    // Protected (P): nothing inherited from the directory; one entry
    // granting the user full file access (FA).
    const std::string sddl = "D:P(A;;FA;;;" + sid + ")";
    if (ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                             &descriptor_, nullptr) == FALSE) {
      descriptor_ = nullptr;
    }
  }
  ~OwnerOnlyDescriptor() {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
  }
  OwnerOnlyDescriptor(const OwnerOnlyDescriptor&) = delete;
  OwnerOnlyDescriptor& operator=(const OwnerOnlyDescriptor&) = delete;

  PSECURITY_DESCRIPTOR get() const { return descriptor_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

int fail(HANDLE handle, DWORD error) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  SetLastError(error);
  return -1;
}

}  // namespace

int openPrivateFile(const char* path, PrivateFileMode mode) {
  if (path == nullptr || *path == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const OwnerOnlyDescriptor descriptor;
  if (descriptor.get() == nullptr) return -1;
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = descriptor.get();
  attributes.bInheritHandle = FALSE;
  const bool append = mode == PrivateFileMode::kAppend;
  // Appending rights only: the system then puts every write at the end,
  // as O_APPEND does.
  const DWORD access =
      (append ? FILE_APPEND_DATA : GENERIC_WRITE) | WRITE_DAC | SYNCHRONIZE | FILE_READ_ATTRIBUTES;
  // Others may read, write and delete it meanwhile, as on POSIX.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const DWORD disposition = mode == PrivateFileMode::kCreateNew ? CREATE_NEW : OPEN_ALWAYS;
  HANDLE handle = CreateFileA(path, access, share, &attributes, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || GetFileInformationByHandle(handle, &info) == FALSE ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return fail(handle, ERROR_ACCESS_DENIED);
  }
  if (existed && !append) {
    // It may hold user and host names: private like a new one, then emptied.
    if (SetKernelObjectSecurity(handle, DACL_SECURITY_INFORMATION, descriptor.get()) == FALSE ||
        SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        SetEndOfFile(handle) == FALSE) {
      return fail(handle, GetLastError());
    }
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                 _O_WRONLY | _O_BINARY | (append ? _O_APPEND : 0));
  if (fd < 0) return fail(handle, ERROR_TOO_MANY_OPEN_FILES);
  return fd;  // the descriptor owns the handle now
}

}  // namespace qel::port
