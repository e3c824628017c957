#include "platform/SystemError.h"

#include <windows.h>

namespace qel::port {

std::uint32_t lastSystemError() { return static_cast<std::uint32_t>(GetLastError()); }

void setLastSystemError(std::uint32_t code) { SetLastError(static_cast<DWORD>(code)); }

std::string systemErrorText(std::uint32_t code) {
  if (code == 0) {
    return std::string();
  }
  char* buffer = nullptr;
  // The system's language-neutral choice of language; the text comes in the
  // ANSI code page, which is the runtime's multibyte code page by default.
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  if (n == 0 || buffer == nullptr) {
    return std::string();
  }
  std::string text(buffer, n);
  LocalFree(buffer);
  // The system's texts end with a line break (and sometimes a blank).
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace qel::port
