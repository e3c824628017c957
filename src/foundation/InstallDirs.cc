#include "foundation/InstallDirs.h"

#include <mutex>
#include <string>

#include "foundation/FilePath.h"
#include "foundation/OSEnv.h"
#include "foundation/PathFunctions.h"
#include "foundation/SystemInfo.h"

using qel::PathStyle;

namespace {

MString nativeEnv(const char* name) { return OSEnv().getEnv(name); }

std::mutex gDefaultHomeMutex;
std::string gDefaultHome;

// The root a packaged build is installed with (its Lang directory holds the
// message files), used when neither ZKHome nor the application names one.
// Empty in other builds: the parent of the executable's directory then.
#ifdef QEL_INSTALLED_HOME
constexpr const char* kInstalledHome = QEL_INSTALLED_HOME;
#else
constexpr const char* kInstalledHome = "";
#endif

MString homeUnlessNamed() {
  MString home = InstallDirs::defaultHome();
  return home.isEmpty() ? MString(kInstalledHome) : home;
}

// The path's drive and a colon (when it has a drive), then rest.
MString withDrive(const FilePath& path, const MString& rest) {
  MString out;
  if (!path.drive().isEmpty()) {
    out.append(path.drive().cStr()).append(':');
  }
  out.append(rest.cStr());
  return out;
}

MString join(const MString& home, const char* name, PathStyle style) {
  return home + qel::pathSeparatorText(style) + name;
}

}  // namespace

InstallDirs::Surroundings InstallDirs::nativeSurroundings() {
  return Surroundings{qel::kNativePathStyle, &moduleFileName, &nativeEnv, &fileExists,
                      &homeUnlessNamed};
}

void InstallDirs::setDefaultHome(const char* home) {
  std::lock_guard<std::mutex> hold(gDefaultHomeMutex);
  gDefaultHome = home != nullptr ? home : "";
}

MString InstallDirs::defaultHome() {
  std::lock_guard<std::mutex> hold(gDefaultHomeMutex);
  return MString(gDefaultHome.c_str());
}

InstallDirs::InstallDirs(int useEnvironment) : InstallDirs(useEnvironment, nativeSurroundings()) {}

InstallDirs::InstallDirs(int useEnvironment, const Surroundings& where)
    : resolved_(0), useEnvironment_(useEnvironment), where_(where) {}

InstallDirs::~InstallDirs() = default;

MString InstallDirs::logDir() {
  resolveOnce();
  return logDir_;
}

MString InstallDirs::langDir() {
  resolveOnce();
  return langDir_;
}

MString InstallDirs::moduleName() {
  resolveOnce();
  return moduleName_;
}

MString InstallDirs::homeDir() {
  resolveOnce();
  return home_;
}

MString InstallDirs::configDir() {
  resolveOnce();
  return configDir_;
}

MString InstallDirs::moduleDir() {
  resolveOnce();
  return moduleDir_;
}

void InstallDirs::resolveOnce() {
  if (resolved_ != 0) {
    return;
  }
  // Set first: whatever comes of it, an object resolves only once.
  resolved_ = 1;
  const PathStyle style = where_.style;

  FilePath module(style);
  module.setPath(where_.moduleFile().cStr());
  moduleName_ = toBackslashes(module.fname().cStr(), style);
  moduleDir_ = toBackslashes(withDrive(module, module.dir()).cStr(), style);

  home_.clear();
  if (useEnvironment_ != 0) {
    home_ = where_.env("ZKHome");
  }
  if ((home_.isEmpty() || useEnvironment_ == 0) && where_.defaultHome != nullptr) {
    home_ = where_.defaultHome();
  }
  if (home_.isEmpty()) {
    const MString parent = parentDir(module.dir().cStr(), style);
    home_ = toBackslashes(withDrive(module, parent).cStr(), style);
  }

  configDir_ = toBackslashes(join(home_, "Config", style).cStr(), style);
  langDir_ = toBackslashes(join(home_, "Lang", style).cStr(), style);

  logDir_ = join(home_, "Log", style);
  if (where_.exists(logDir_.cStr()) == 0) {
    logDir_ = toBackslashes(where_.env("TEMP").cStr(), style);
    if (style == PathStyle::kPosix) {
      // TEMP is rarely set on POSIX systems; an empty log directory would
      // scatter log files into whatever the current directory is.
      if (logDir_.isEmpty()) {
        logDir_ = where_.env("TMPDIR");
      }
      if (logDir_.isEmpty()) {
        logDir_ = "/tmp";
      }
    }
  }
}
