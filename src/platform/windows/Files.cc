#include "platform/Files.h"

#include <sys/stat.h>

#include <string>

namespace qel::port {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

int fileStatMode(const char* path) {
  if (path == nullptr || *path == '\0') {
    return -1;
  }
  // The runtime's stat refuses a directory named with a trailing separator
  // ("C:\dir\"), which POSIX accepts. The separators go, except where they
  // are the root itself ("\", "C:\").
  std::string name = path;
  while (name.size() > 1 && isSeparator(name.back()) && !(name.size() == 3 && name[1] == ':')) {
    name.pop_back();
  }
  struct _stat64 st {};
  if (_stat64(name.c_str(), &st) != 0) {
    return -1;
  }
  return static_cast<int>(st.st_mode & 0xFFFFu);
}

int directoryModeBit() { return _S_IFDIR; }

}  // namespace qel::port
