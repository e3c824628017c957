// qel-paths: prints what the library resolves about its installation and the
// system it runs on. `qel paths` runs it; it links the same core library as
// the JNI library, so the answers are the library's own.
#include <cstdio>

#include "foundation/InstallDirs.h"
#include "foundation/OSVersion.h"
#include "foundation/SystemInfo.h"

namespace {

void line(const char* label, const MString& value) {
  std::printf("%-22s %s\n", label, value.cStr() == nullptr ? "" : value.cStr());
}

}  // namespace

int main() {
  InstallDirs dirs(1);
  line("installation (ZKHome)", dirs.homeDir());
  line("language directory", dirs.langDir());
  line("log directory", dirs.logDir());
  line("module", dirs.moduleName());
  line("module file", moduleFileName());
  line("computer", computerName());
  line("user", currentUserName());
  line("thread id", threadIdText());
  OSVersion version;
  std::printf("%-22s %d\n", "OS major version", version.majorVersion());
  return 0;
}
