// SecretInput: a secret (a password) read as the first line of a descriptor
// this process was given by whoever started it.
//
// Exactly the first line is consumed, up to and including its line feed,
// one byte at a time: whatever follows stays in the descriptor for the next
// reader (a program started later inherits it), also from a pipe or a
// terminal. The read is bounded: a line longer than the caller's buffer is
// refused, and nothing more of it is read.
#ifndef QEL_PLATFORM_SECRETINPUT_H_
#define QEL_PLATFORM_SECRETINPUT_H_

#include <cstddef>

namespace qel::port {

enum class SecretLineResult {
  kRead,     // *length bytes in buffer, without the line feed (or a CR before it)
  kNotOpen,  // the descriptor is not open
  kTooLong,  // the line does not fit in capacity bytes
  kFailed,   // a read failed: the last system error says why
};

// Reads the first line of descriptor fd into buffer (capacity bytes). On any
// result but kRead the buffer holds nothing of the secret (it is zeroed).
// Shared by every platform (SecretInput.cc), over the two functions below.
SecretLineResult readSecretLine(int fd, char* buffer, std::size_t capacity, std::size_t* length);

// What each platform provides: whether fd is an open descriptor, and one
// byte read from it (1; 0 at the end of the input; -1 on failure, the last
// system error saying why).
bool descriptorIsOpen(int fd);
int readSecretByte(int fd, char* c);

}  // namespace qel::port

#endif  // QEL_PLATFORM_SECRETINPUT_H_
