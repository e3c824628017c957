// Loads qelNative.dll as a Windows JVM does (LoadLibrary, then each native
// method's entry point by its plain name) and reports every name it cannot
// find. No JVM runs under wine here, so this is as far as the JNI layer is
// taken on Windows.
//
// Usage: qel_load_jni PATH\qelNative.dll jni-entry-points.txt
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s qelNative.dll entry-points.txt\n", argv[0]);
    return 2;
  }
  const HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    std::printf("LoadLibrary(%s) failed: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  std::ifstream names(argv[2]);
  if (!names) {
    std::printf("cannot read %s\n", argv[2]);
    return 2;
  }
  int found = 0;
  int missing = 0;
  for (std::string name; std::getline(names, name);) {
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.empty() || name[0] == '#') continue;
    if (GetProcAddress(library, name.c_str()) != nullptr) {
      ++found;
    } else {
      std::printf("missing entry point: %s\n", name.c_str());
      ++missing;
    }
  }
  // The JVM calls these when present; the library must not have them.
  for (const char* hook : {"JNI_OnLoad", "JNI_OnUnload"}) {
    if (GetProcAddress(library, hook) != nullptr) {
      std::printf("unexpected entry point: %s\n", hook);
      ++missing;
    }
  }
  FreeLibrary(library);
  std::printf("%d entry points found, %d problems\n", found, missing);
  return missing == 0 && found > 0 ? 0 : 1;
}
