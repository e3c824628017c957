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
  return static_cast<int>(st.st_mode & 0xFFFFu);
}

int directoryModeBit() { return S_IFDIR; }

}  // namespace qel::port
