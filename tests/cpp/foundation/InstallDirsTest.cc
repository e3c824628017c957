/*
 * Tests how InstallDirs resolves the home, Lang, Config, Log and module directories. One fixture
 * injects Windows-style surroundings whose module path, environment and existence checks come from
 * globals, so the rules run the same on any host. The other fixture uses the real process,
 * environment and a temporary tree. Cases cover ZKHome against the executable's parent, the Log
 * check with TEMP as the fallback, trailing separators, and the fact that each object resolves
 * only once.
 */
#include "foundation/InstallDirs.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "foundation/PathStyle.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"
#include "support/TestPlatform.h"

namespace {

using qel::PathStyle;
using qel::testing::ScopedEnv;
using qel::testing::TempTree;

// A Windows machine to resolve against: an executable path, environment
// variables and the directories that exist.
std::string gModuleFile;
std::map<std::string, std::string> gEnv;
std::set<std::string> gExisting;
// Counts existence checks so a test can prove how often resolution ran.
int gExistsCalls = 0;

MString fakeModuleFile() { return MString(gModuleFile.c_str()); }
MString fakeEnv(const char* name) {
  const auto it = gEnv.find(name);
  // An unset variable gives an empty MString.
  return it == gEnv.end() ? MString() : MString(it->second.c_str());
}
int fakeExists(const char* path) {
  ++gExistsCalls;
  return gExisting.count(path) != 0 ? 1 : 0;
}

class InstallDirsWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    gModuleFile = "C:\\jre\\bin\\java.exe";
    gEnv.clear();
    gExisting.clear();
    gExistsCalls = 0;
  }
  // Passing 0 for useEnvironment makes the object ignore ZKHome.
  static InstallDirs make(int useEnvironment = 1) {
    return InstallDirs(
        useEnvironment,
        InstallDirs::Surroundings{PathStyle::kWindows, &fakeModuleFile, &fakeEnv, &fakeExists});
  }
};

TEST_F(InstallDirsWindows, WithoutZKHomeTheRootIsAboveTheExecutable) {
  gEnv["TEMP"] = "C:/Temp";
  gExisting.insert("C:\\jre\\Log");
  InstallDirs dirs = make();
  // With no ZKHome, the home is the parent of the executable's bin directory.
  EXPECT_STREQ(dirs.homeDir().cStr(), "C:\\jre");
  EXPECT_STREQ(dirs.langDir().cStr(), "C:\\jre\\Lang");
  EXPECT_STREQ(dirs.configDir().cStr(), "C:\\jre\\Config");
  EXPECT_STREQ(dirs.logDir().cStr(), "C:\\jre\\Log");
  EXPECT_STREQ(dirs.moduleName().cStr(), "java");
  EXPECT_STREQ(dirs.moduleDir().cStr(), "C:\\jre\\bin");
}

TEST_F(InstallDirsWindows, AMissingLogDirectoryFallsBackToTemp) {
  gEnv["TEMP"] = "C:/Temp";
  // "C:/Temp" comes back with a backslash. Without TEMP, the Log directory is empty.
  EXPECT_STREQ(make().logDir().cStr(), "C:\\Temp");
  gEnv.erase("TEMP");
  EXPECT_STREQ(make().logDir().cStr(), "");
}

TEST_F(InstallDirsWindows, ZKHomeIsUsedAsWritten) {
  gEnv["ZKHome"] = "D:/inst";
  // The existence check receives ZKHome unconverted plus "\\Log", which is why exactly this string
  // is listed.
  gExisting.insert("D:/inst\\Log");
  InstallDirs dirs = make();
  // Home and Log keep the forward slash as written, while Lang and Config are composed with
  // converted separators.
  EXPECT_STREQ(dirs.homeDir().cStr(), "D:/inst");
  EXPECT_STREQ(dirs.langDir().cStr(), "D:\\inst\\Lang");
  EXPECT_STREQ(dirs.configDir().cStr(), "D:\\inst\\Config");
  EXPECT_STREQ(dirs.logDir().cStr(), "D:/inst\\Log");
  EXPECT_STREQ(dirs.moduleName().cStr(), "java");

  gEnv["ZKHome"] = "D:\\inst\\";
  InstallDirs trailing = make();
  // A trailing separator in ZKHome is not removed, so the composed paths contain a doubled one.
  EXPECT_STREQ(trailing.langDir().cStr(), "D:\\inst\\\\Lang");
  EXPECT_STREQ(trailing.configDir().cStr(), "D:\\inst\\\\Config");
}

TEST_F(InstallDirsWindows, WithoutEnvironmentZKHomeIsIgnored) {
  gEnv["ZKHome"] = "D:\\inst";
  EXPECT_STREQ(make(0).homeDir().cStr(), "C:\\jre");
}

TEST_F(InstallDirsWindows, ResolvesOncePerObject) {
  gEnv["ZKHome"] = "D:\\one";
  InstallDirs dirs = make();
  EXPECT_STREQ(dirs.langDir().cStr(), "D:\\one\\Lang");
  gEnv["ZKHome"] = "D:\\two";
  // The first object keeps "D:\\one" after the environment changes.
  EXPECT_STREQ(dirs.langDir().cStr(), "D:\\one\\Lang");
  EXPECT_STREQ(dirs.logDir().cStr(), "");
  // There is no Log directory and no TEMP, so logDir is empty. Only one existence check ran across
  // both calls.
  EXPECT_EQ(gExistsCalls, 1);
  EXPECT_STREQ(make().langDir().cStr(), "D:\\two\\Lang");
}

TEST_F(InstallDirsWindows, ExecutablesWithoutDriveOrDirectory) {
  gModuleFile = "\\\\host\\share\\bin\\java.exe";
  // For a UNC executable the home is the share itself.
  EXPECT_STREQ(make().homeDir().cStr(), "\\\\host\\share");
  gModuleFile = "C:\\java.exe";
  InstallDirs atRoot = make();
  // An executable at the drive root makes the drive alone the home.
  EXPECT_STREQ(atRoot.homeDir().cStr(), "C:");
  EXPECT_STREQ(atRoot.langDir().cStr(), "C:\\Lang");
  gModuleFile = "";
  InstallDirs unknown = make();
  EXPECT_STREQ(unknown.moduleName().cStr(), "");
  // With no module path, the name is empty and Lang hangs off a bare separator.
  EXPECT_STREQ(unknown.langDir().cStr(), "\\Lang");
}

// The separator the library writes on this system.
const std::string kSep = qel::pathSeparatorText(qel::kNativePathStyle);

// The running process on this system, with a real directory tree.
class InstallDirsNative : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test if the temporary tree could not be created.
    ASSERT_TRUE(tree_.ok());
    tree_.makeDir("inst/Lang");
  }
  TempTree tree_;
  // TMPDIR is held unset for each test, so the temporary-directory fallback seen is the TEMP value
  // the test sets.
  ScopedEnv tmpdir_{"TMPDIR", nullptr};
};

TEST_F(InstallDirsNative, ZKHomeWithAndWithoutLogDirectory) {
  const std::string home = tree_.path("inst");
  const ScopedEnv zkHome("ZKHome", home.c_str());
  const std::string temp = tree_.path("temp");
  const ScopedEnv tempVariable("TEMP", temp.c_str());
  EXPECT_STREQ(InstallDirs(1).langDir().cStr(), (home + kSep + "Lang").c_str());
  EXPECT_STREQ(InstallDirs(1).configDir().cStr(), (home + kSep + "Config").c_str());
  // "inst/Log" does not exist yet, so TEMP is used.
  EXPECT_STREQ(InstallDirs(1).logDir().cStr(), temp.c_str());
  tree_.makeDir("inst/Log");
  // A new object is built after Log is created, so the change is seen.
  EXPECT_STREQ(InstallDirs(1).logDir().cStr(), (home + kSep + "Log").c_str());
}

TEST_F(InstallDirsNative, ZKHomeEndingInASeparator) {
  const std::string home = tree_.path("inst") + kSep;
  const ScopedEnv zkHome("ZKHome", home.c_str());
  tree_.makeDir("inst/Log");
  InstallDirs dirs(1);
  // The separator at the end of ZKHome is kept, so the composed path has two in a row.
  EXPECT_STREQ(dirs.langDir().cStr(), (home + kSep + "Lang").c_str());
  // Two separators still name the directory, which exists.
  EXPECT_STREQ(dirs.logDir().cStr(), (home + kSep + "Log").c_str());
}

TEST_F(InstallDirsNative, WithoutZKHomeTheRootIsAboveTheExecutable) {
  const ScopedEnv zkHome("ZKHome", nullptr);
  const std::string path = qel::testing::systemExecutablePath();
  ASSERT_FALSE(path.empty());
  // The expected values come from the executable path: dir ends before the last separator, and
  // root ends before the one prior to that.
  const std::string dir = path.substr(0, path.rfind(kSep));
  const std::string root = dir.substr(0, dir.rfind(kSep));
  const std::string name = path.substr(dir.size() + 1);
  InstallDirs dirs(1);
  EXPECT_STREQ(dirs.homeDir().cStr(), root.c_str());
  EXPECT_STREQ(dirs.langDir().cStr(), (root + kSep + "Lang").c_str());
  EXPECT_STREQ(dirs.moduleDir().cStr(), dir.c_str());
  // If the name has no '.', rfind gives npos and the whole name is kept.
  EXPECT_STREQ(dirs.moduleName().cStr(), name.substr(0, name.rfind('.')).c_str());
  // An empty ZKHome counts as unset.
  const ScopedEnv empty("ZKHome", "");
  // Restoring an empty ZKHome must give the same root as an unset one.
  EXPECT_STREQ(InstallDirs(1).homeDir().cStr(), root.c_str());
}

}  // namespace
