/*
 * Tests the path helpers. Slash conversion and parent-directory stripping are checked under
 * explicit Windows and POSIX styles. fileMode and fileExists are checked against a temporary tree
 * holding a directory with a space in its name, a file inside it, and a plain file. The fixture
 * records the working directory in SetUp and restores it in TearDown, so tests that change
 * directory leave later tests unaffected.
 */
#include "foundation/PathFunctions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Files.h"
#include "support/TempTree.h"

namespace {

using qel::PathStyle;
using qel::testing::TempTree;

constexpr PathStyle kWin = PathStyle::kWindows;
constexpr PathStyle kPosix = PathStyle::kPosix;

TEST(ToBackslashes, FollowsTheStyle) {
  EXPECT_STREQ(toBackslashes("a/b\\c/", kWin).cStr(), "a\\b\\c\\");
  EXPECT_STREQ(toBackslashes("a/b\\c/", kPosix).cStr(), "a/b\\c/");
  EXPECT_STREQ(toBackslashes("", kWin).cStr(), "");
  EXPECT_TRUE(toBackslashes(nullptr, kWin).isEmpty());
  // The running system's style by default.
  EXPECT_STREQ(toBackslashes("/usr/bin").cStr(),
               toBackslashes("/usr/bin", qel::kNativePathStyle).cStr());
}

TEST(ParentDir, Windows) {
  EXPECT_STREQ(parentDir("\\jre\\bin", kWin).cStr(), "\\jre");
  EXPECT_STREQ(parentDir("C:/jre/bin", kWin).cStr(), "C:\\jre");
  // A path with no separator comes back unchanged, while one with only a leading separator leaves
  // nothing: "\\jre" gives the empty text.
  EXPECT_STREQ(parentDir("jre", kWin).cStr(), "jre");
  EXPECT_STREQ(parentDir("\\jre", kWin).cStr(), "");
  // Only the trailing separator is stripped here, so "C:\\a\\" gives "C:\\a".
  EXPECT_STREQ(parentDir("C:\\a\\", kWin).cStr(), "C:\\a");
  EXPECT_STREQ(parentDir("", kWin).cStr(), "");
  EXPECT_TRUE(parentDir(nullptr, kWin).isEmpty());
}

TEST(ParentDir, Posix) {
  EXPECT_STREQ(parentDir("/usr/lib/jvm/bin", kPosix).cStr(), "/usr/lib/jvm");
  EXPECT_STREQ(parentDir("/usr", kPosix).cStr(), "");
  EXPECT_STREQ(parentDir("/usr/", kPosix).cStr(), "/usr");
  // Under POSIX style a backslash is not a separator, so "a\\b" has no parent part and comes back
  // whole.
  EXPECT_STREQ(parentDir("a\\b", kPosix).cStr(), "a\\b");
}

class FileModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.ok());
    savedCwd_ = std::filesystem::current_path();
    tree_.makeDir("sub dir");
    tree_.makeFile("sub dir/file.txt");
    tree_.makeFile("plain");
  }
  void TearDown() override {
    // savedCwd_ stays empty when SetUp returned early on a failed tree, and then there is no
    // directory to go back to.
    if (!savedCwd_.empty()) {
      std::error_code error;
      std::filesystem::current_path(savedCwd_, error);
      EXPECT_FALSE(error) << error.message();
    }
  }
  static void changeDirectory(const std::string& to) { std::filesystem::current_path(to); }

  TempTree tree_;
  std::filesystem::path savedCwd_;
};

TEST_F(FileModeTest, FilesAndDirectoriesExist) {
  const int fileMode = ::fileMode(tree_.path("sub dir/file.txt").c_str());
  ASSERT_GE(fileMode, 0);
  EXPECT_EQ(fileMode & S_IFMT, S_IFREG);
  EXPECT_LE(fileMode, 0xFFFF);
  const int dirMode = ::fileMode(tree_.path("sub dir").c_str());
  ASSERT_GE(dirMode, 0);
  EXPECT_NE(dirMode & qel::port::directoryModeBit(), 0);
  EXPECT_EQ(fileExists(tree_.path("sub dir/").c_str()), 1);
  // fileExists trims the surrounding spaces and newline before the lookup, and accepts a directory
  // named with a trailing separator.
  EXPECT_EQ(fileExists(("  " + tree_.path("plain") + " \n").c_str()), 1);
}

TEST_F(FileModeTest, MissingAndEmptyGiveMinusOne) {
  EXPECT_EQ(fileMode(""), -1);
  EXPECT_EQ(fileMode(" \t "), -1);
  EXPECT_EQ(fileMode(nullptr), -1);
  EXPECT_EQ(fileMode(tree_.path("nothing").c_str()), -1);
  EXPECT_EQ(fileExists(tree_.path("sub dir/none.txt").c_str()), 0);
  // The name is looked up as written: "plain." is not "plain".
  EXPECT_EQ(fileExists(tree_.path("plain.").c_str()), 0);
}

TEST_F(FileModeTest, BareNamesAreLookedUpInTheCurrentDirectory) {
  changeDirectory(tree_.root());
  EXPECT_EQ(fileExists("  plain  "), 1);
  EXPECT_EQ(fileExists("plain.txt"), 0);
  EXPECT_EQ(fileExists("sub dir"), 1);
  EXPECT_EQ(fileExists(".."), 1);
  changeDirectory("sub dir");
  EXPECT_EQ(fileExists("file.txt"), 1);
  EXPECT_EQ(fileExists("plain"), 0);
}

}  // namespace
