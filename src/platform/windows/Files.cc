#include "platform/Files.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sys/stat.h>

#include <string>

namespace qel::port {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The system drops dots and blanks at the end of a name ("x." opens "x"):
// such a name is taken as written, and nothing can be named so.
bool endsInDroppedCharacter(const std::string& name) {
  const std::size_t start = name.find_last_of("\\/:") + 1;  // npos + 1 == 0
  const std::string last = name.substr(start);
  if (last.empty() || last == "." || last == "..") return false;
  return last.back() == '.' || last.back() == ' ';
}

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
  if (endsInDroppedCharacter(name)) {
    return -1;
  }
  struct _stat64 st {};
  if (_stat64(name.c_str(), &st) != 0) {
    return -1;
  }
  return static_cast<int>(st.st_mode & 0xFFFFu);
}

int directoryModeBit() { return _S_IFDIR; }

FileSignature fileSignature(const char* path) {
  FileSignature sig;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path == nullptr || *path == '\0' ||
      GetFileAttributesExA(path, GetFileExInfoStandard, &data) == FALSE) {
    return sig;
  }
  sig.exists = true;
  sig.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                       data.nFileSizeLow);
  sig.modified = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime);
  return sig;
}

}  // namespace qel::port
