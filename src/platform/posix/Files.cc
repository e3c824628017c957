/*
 * Gives a path's stat mode bits and a size plus modification-time signature; a null, empty or
 * unstatable path yields -1 or a signature whose exists stays false.
 */
#include "platform/Files.h"

#include <sys/stat.h>

namespace qel::port {

int fileStatMode(const char* path) {
  if (path == nullptr || *path == '\0') {
    return -1;
  }
  struct stat st {};
  if (stat(path, &st) != 0) {
    return -1;
  }
  // Masked to 16 bits, which keep the file type and permission bits, so the result fits an int.
  return static_cast<int>(st.st_mode & 0xFFFFu);
}

int directoryModeBit() { return S_IFDIR; }

FileSignature fileSignature(const char* path) {
  FileSignature sig;
  struct stat st {};
  if (path == nullptr || *path == '\0' || stat(path, &st) != 0) {
    return sig;
  }
  sig.exists = true;
  sig.size = static_cast<std::int64_t>(st.st_size);
  // Nanoseconds since the epoch: 1 s and 5 ns gives 1000000005.
  sig.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return sig;
}

}  // namespace qel::port
