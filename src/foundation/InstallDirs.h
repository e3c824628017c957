// InstallDirs: where the installation and its directories are.
//
// The installation root (home) is the value of the environment variable
// ZKHome when the object may consult the environment and the variable is set;
// otherwise the process's default home when one was set (setDefaultHome: a
// Java program cannot set ZKHome for itself); otherwise, in a packaged build,
// the root it is installed with (QEL_INSTALLED_HOME); otherwise the parent of
// the directory holding the host process's executable (for C:\jre\bin\java.exe:
// C:\jre). Below home:
//   Config   configuration directory  home + separator + "Config"
//   Lang     message files            home + separator + "Lang"
//   Log      error logs and traces    home + separator + "Log" when that
//            directory exists; otherwise the directory named by TEMP (in
//            POSIX style TEMP, then TMPDIR, then /tmp). Never created here.
// A subdirectory is joined with one separator whatever home ends in, and
// ZKHome is used as written (not trimmed; the Log directory also keeps its
// separators, Config and Lang get the style's own).
//
// Everything is resolved on the first accessor call, once per object; a
// later object sees changes of ZKHome, TEMP or of the Log directory.
//
// One thread at a time per object.
#ifndef QEL_FOUNDATION_INSTALLDIRS_H_
#define QEL_FOUNDATION_INSTALLDIRS_H_

#include <cstdint>

#include "foundation/PathStyle.h"
#include "qelLib/MString.h"

class InstallDirs {
 public:
  // What resolution reads, so that it can be run against another system's
  // paths (tests): the executable's path, environment variables (empty text
  // when unset), whether a file or directory exists (1 or 0), and the style
  // of those paths; optionally the default home (none when null or empty).
  struct Surroundings {
    qel::PathStyle style;
    MString (*moduleFile)();
    MString (*env)(const char* name);
    int (*exists)(const char* path);
    MString (*defaultHome)() = nullptr;
  };
  // The running process's own: moduleFileName(), OSEnv, fileExists(), native
  // style, defaultHome().
  static Surroundings nativeSurroundings();

  // The root used when ZKHome does not name one; null or empty clears it.
  // Objects resolved earlier keep what they found. Thread-safe.
  static void setDefaultHome(const char* home);
  static MString defaultHome();

  // All texts empty, nothing resolved. useEnvironment non-zero lets ZKHome
  // name the root.
  explicit InstallDirs(int useEnvironment);
  InstallDirs(int useEnvironment, const Surroundings& where);
  virtual ~InstallDirs();
  InstallDirs(const InstallDirs&) = default;
  InstallDirs& operator=(const InstallDirs&) = default;

  // Copies of the resolved texts; the first call of any of them resolves.
  MString logDir();
  MString langDir();
  MString moduleName();  // the executable's file name without extension
  MString homeDir();
  MString configDir();
  MString moduleDir();  // drive and directory of the executable

 private:
  void resolveOnce();

  MString home_;
  MString logDir_;
  MString configDir_;
  MString moduleDir_;
  MString langDir_;
  MString moduleName_;
  std::int32_t resolved_;
  std::int32_t useEnvironment_;
  Surroundings where_;
};

#endif  // QEL_FOUNDATION_INSTALLDIRS_H_
