#include "platform/SecretInput.h"

#include <io.h>
#include <windows.h>

#include "foundation/SecureWipe.h"
#include "platform/SystemError.h"

namespace qel::port {

SecretLineResult readSecretLine(int fd, char* buffer, std::size_t capacity, std::size_t* length) {
  *length = 0;
  const intptr_t os = fd < 0 ? -1 : _get_osfhandle(fd);
  if (os == -1 || os == -2) return SecretLineResult::kNotOpen;
  const HANDLE handle = reinterpret_cast<HANDLE>(os);
  std::size_t n = 0;
  SecretLineResult result = SecretLineResult::kRead;
  for (;;) {
    char c = 0;
    DWORD got = 0;
    if (ReadFile(handle, &c, 1, &got, nullptr) == FALSE) {
      // A pipe whose writer has gone is the end of the input.
      if (GetLastError() == ERROR_BROKEN_PIPE) break;
      result = SecretLineResult::kFailed;
      break;
    }
    if (got == 0 || c == '\n') break;
    if (n == capacity) {
      result = SecretLineResult::kTooLong;
      break;
    }
    buffer[n++] = c;
  }
  if (result != SecretLineResult::kRead) {
    const PreservedSystemError error;
    secureWipe(buffer, n);
    return result;
  }
  if (n > 0 && buffer[n - 1] == '\r') buffer[--n] = '\0';
  *length = n;
  return result;
}

}  // namespace qel::port
