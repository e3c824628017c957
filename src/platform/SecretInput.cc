/*
 * Reads one line of secret input a byte at a time into the caller's buffer, dropping the newline
 * and a carriage return just before it; a failed or overlong read wipes what was stored.
 */
#include "platform/SecretInput.h"

#include "foundation/SecureWipe.h"
#include "platform/SystemError.h"

namespace qel::port {

SecretLineResult readSecretLine(int fd, char* buffer, std::size_t capacity, std::size_t* length) {
  *length = 0;
  if (fd < 0 || !descriptorIsOpen(fd)) return SecretLineResult::kNotOpen;
  std::size_t n = 0;
  SecretLineResult result = SecretLineResult::kRead;
  for (;;) {
    char c = 0;
    const int got = readSecretByte(fd, &c);
    if (got < 0) {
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
    // Keeps the read's system error from being changed by the wipe.
    const PreservedSystemError error;
    secureWipe(buffer, n);
    return result;
  }
  // A CR LF line ending loses its CR too.
  if (n > 0 && buffer[n - 1] == '\r') buffer[--n] = '\0';
  *length = n;
  return result;
}

}  // namespace qel::port
