#include "platform/SecretInput.h"

#include <io.h>
#include <windows.h>

namespace qel::port {

bool descriptorIsOpen(int fd) {
  const intptr_t os = _get_osfhandle(fd);
  return os != -1 && os != -2;
}

int readSecretByte(int fd, char* c) {
  DWORD got = 0;
  if (ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), c, 1, &got, nullptr) == FALSE) {
    // A pipe whose writer has gone is the end of the input.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return got == 0 ? 0 : 1;
}

}  // namespace qel::port
