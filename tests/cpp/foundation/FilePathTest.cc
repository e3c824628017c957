/*
 * Tests FilePath, which splits a path into drive, directory, file name and extension under Windows
 * and POSIX styles. The tests also cover composing the parts back with fullPath, reading them with
 * driveAndDir, and setDirectory, which takes the whole path as a directory. Each helper builds a
 * fresh FilePath of the requested style, and EXPECT_PARTS compares all four parts, naming the path
 * on failure.
 */
#include "foundation/FilePath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qel::PathStyle;

struct Parts {
  std::string drive, dir, fname, ext;
};

Parts split(const char* path, PathStyle style) {
  FilePath p(style);
  p.setPath(path);
  return {p.drive().cStr(), p.dir().cStr(), p.fname().cStr(), p.ext().cStr()};
}

// The do/while(0) makes the macro act as one statement, for example after an if.
#define EXPECT_PARTS(style, path, d, di, f, e)     \
  do {                                             \
    const Parts got = split(path, style);          \
    EXPECT_EQ(got.drive, d) << "path: " << (path); \
    EXPECT_EQ(got.dir, di) << "path: " << (path);  \
    EXPECT_EQ(got.fname, f) << "path: " << (path); \
    EXPECT_EQ(got.ext, e) << "path: " << (path);   \
  } while (0)

std::string full(const char* path, PathStyle style) {
  FilePath p(style);
  p.setPath(path);
  return p.fullPath().cStr();
}

// The optional ext pointer returns the extension that setDirectory left behind.
std::string directoryForm(const char* path, PathStyle style, std::string* ext = nullptr) {
  FilePath p(style);
  p.setDirectory(path);
  EXPECT_TRUE(p.fname().isEmpty()) << path;
  if (ext != nullptr) {
    *ext = p.ext().cStr();
  }
  MString out;
  p.driveAndDir(out);
  return out.cStr();
}

constexpr PathStyle kWin = PathStyle::kWindows;
constexpr PathStyle kPosix = PathStyle::kPosix;

TEST(FilePathWindows, SplitsTheClassicWay) {
  // The drive is stored without its colon, the directory without a trailing separator, and the
  // extension without its dot.
  EXPECT_PARTS(kWin, "C:\\inst\\Log\\x.xml", "C", "\\inst\\Log", "x", "xml");
  EXPECT_PARTS(kWin, "C:\\jre\\bin\\java.exe", "C", "\\jre\\bin", "java", "exe");
  // Forward slashes are read as separators and stored as backslashes.
  EXPECT_PARTS(kWin, "tools/convert", "", "tools", "convert", "");
  EXPECT_PARTS(kWin, "D:/inst/Lang/a.properties", "D", "\\inst\\Lang", "a", "properties");
  // A path starting with two backslashes has no drive, and the server and share form the
  // directory.
  EXPECT_PARTS(kWin, "\\\\server\\share\\f.txt", "", "\\\\server\\share", "f", "txt");
}

TEST(FilePathWindows, CornerCasesOfSplitting) {
  // A lone separator is kept as the directory, because it names the root.
  EXPECT_PARTS(kWin, "\\", "", "\\", "", "");
  EXPECT_PARTS(kWin, "/", "", "\\", "", "");
  EXPECT_PARTS(kWin, "C:", "C", "", "", "");
  EXPECT_PARTS(kWin, "C:\\", "C", "\\", "", "");
  // "C:x" is a name relative to drive C, so its directory is empty.
  EXPECT_PARTS(kWin, "C:x", "C", "", "x", "");
  EXPECT_PARTS(kWin, "C:\\inst\\", "C", "\\inst", "", "");
  // Only the last component is searched for a dot, and the last dot wins, so "file.tar.gz" splits
  // into "file.tar" and "gz".
  EXPECT_PARTS(kWin, "C:\\my.dir\\file", "C", "\\my.dir", "file", "");
  EXPECT_PARTS(kWin, "C:\\a\\file.tar.gz", "C", "\\a", "file.tar", "gz");
  EXPECT_PARTS(kWin, "file", "", "", "file", "");
  // A trailing dot gives an empty extension. A leading dot makes the whole name the extension and
  // leaves the file name empty.
  EXPECT_PARTS(kWin, "file.", "", "", "file", "");
  EXPECT_PARTS(kWin, ".profile", "", "", "", "profile");
  EXPECT_PARTS(kWin, "x\\y", "", "x", "y", "");
  // Only a letter makes a drive.
  EXPECT_PARTS(kWin, "1:x", "", "", "1:x", "");
  // The separator becomes the root directory, and ":x" remains the name.
  EXPECT_PARTS(kWin, "/:x", "", "\\", ":x", "");
  EXPECT_PARTS(kWin, "", "", "", "", "");
  const Parts none = split(nullptr, kWin);
  // Only dir, fname and ext are checked for a null path.
  EXPECT_EQ(none.dir + none.fname + none.ext, "");
}

TEST(FilePathWindows, TrimsWhiteSpaceAndKeepsTheTrimmedText) {
  FilePath p(kWin);
  // Spaces, tabs, CR and LF are trimmed at both ends, while the spaces inside are kept.
  p.setPath(" \t C:\\a b\\c d.txt \r\n");
  EXPECT_STREQ(p.path().cStr(), "C:\\a b\\c d.txt");
  EXPECT_STREQ(p.dir().cStr(), "\\a b");
  EXPECT_STREQ(p.fname().cStr(), "c d");
  EXPECT_STREQ(p.ext().cStr(), "txt");
  // Setters change the parts, not the stored text.
  p.setExt("exe");
  EXPECT_STREQ(p.path().cStr(), "C:\\a b\\c d.txt");
  EXPECT_STREQ(p.fullPath().cStr(), "C:\\a b\\c d.exe");
}

TEST(FilePathWindows, ComposesThePartsBack) {
  EXPECT_EQ(full("C:\\inst\\Log\\x.xml", kWin), "C:\\inst\\Log\\x.xml");
  EXPECT_EQ(full("C:/inst/Log/x.xml", kWin), "C:\\inst\\Log\\x.xml");
  EXPECT_EQ(full(".profile", kWin), ".profile");
  EXPECT_EQ(full("C:\\x\\.git", kWin), "C:\\x\\.git");
  // The root keeps its own backslash, so a name after it gets a second one.
  EXPECT_EQ(full("C:\\x", kWin), "C:\\\\x");

  FilePath p(kWin);
  // Setters return the object, so calls can be chained. With no directory set, the drive and name
  // join as "C:x".
  p.setDrive("C").setFname("x");
  EXPECT_STREQ(p.fullPath().cStr(), "C:x");
  p.setDir("\\inst\\Log").setExt("xml");
  EXPECT_STREQ(p.fullPath().cStr(), "C:\\inst\\Log\\x.xml");
  // Setters store their text unconverted; composing converts.
  p.setDir("/inst/Log");
  EXPECT_STREQ(p.dir().cStr(), "/inst/Log");
  EXPECT_STREQ(p.fullPath().cStr(), "C:\\inst\\Log\\x.xml");

  FilePath tool(kWin);
  tool.setPath("tools/convert").setExt("exe");
  // setExt adds an extension to a path that had none. The forward slash from setPath comes out as
  // a backslash.
  EXPECT_STREQ(tool.fullPath().cStr(), "tools\\convert.exe");
}

TEST(FilePathWindows, DriveAndDirTellsWhetherThereIsADirectory) {
  FilePath p(kWin);
  MString out("old");
  p.setPath("C:x");
  // The result is 0 when there is no directory, but the drive is still written and the old "old"
  // text is replaced.
  EXPECT_EQ(p.driveAndDir(out), 0);
  EXPECT_STREQ(out.cStr(), "C:");
  p.setPath("C:\\a\\x");
  EXPECT_EQ(p.driveAndDir(out), 1);
  EXPECT_STREQ(out.cStr(), "C:\\a");
  p.setPath("a\\x");
  EXPECT_EQ(p.driveAndDir(out), 1);
  EXPECT_STREQ(out.cStr(), "a");
}

TEST(FilePathWindows, DirectoryForm) {
  EXPECT_EQ(directoryForm("C:\\inst\\Log", kWin), "C:\\inst\\Log");
  // A trailing separator is dropped, but the root "C:\\" keeps its own.
  EXPECT_EQ(directoryForm("C:\\inst\\Log\\", kWin), "C:\\inst\\Log");
  EXPECT_EQ(directoryForm("C:\\", kWin), "C:\\");
  EXPECT_EQ(directoryForm("C:\\Log", kWin), "C:\\Log");
  std::string ext = "unset";
  // A dotted final name stays part of the directory, so the extension stays empty.
  EXPECT_EQ(directoryForm("C:\\a.b", kWin, &ext), "C:\\a.b");
  EXPECT_EQ(ext, "");
  EXPECT_EQ(directoryForm("C:\\x\\.git", kWin, &ext), "C:\\x\\.git");
  EXPECT_EQ(ext, "");
  // A one-letter directory is not the root, and a relative name stays
  // relative.
  EXPECT_EQ(directoryForm("x\\Log", kWin), "x\\Log");
  EXPECT_EQ(directoryForm("Log", kWin), "Log");
  EXPECT_EQ(directoryForm("C:Log", kWin), "C:Log");
  EXPECT_EQ(directoryForm("", kWin), "");
}

TEST(FilePathPosix, SplitsWithSlashesOnly) {
  EXPECT_PARTS(kPosix, "/usr/lib/jvm/bin/java", "", "/usr/lib/jvm/bin", "java", "");
  EXPECT_PARTS(kPosix, "/opt/app/Log/x.xml", "", "/opt/app/Log", "x", "xml");
  EXPECT_PARTS(kPosix, "/", "", "/", "", "");
  EXPECT_PARTS(kPosix, "/opt/app/", "", "/opt/app", "", "");
  EXPECT_PARTS(kPosix, "conf.d/file", "", "conf.d", "file", "");
  EXPECT_PARTS(kPosix, "  /a/b.c  ", "", "/a", "b", "c");
  EXPECT_PARTS(kPosix, ".bashrc", "", "", "", "bashrc");
  // No drives, and a backslash is part of a name.
  EXPECT_PARTS(kPosix, "C:\\a\\b.txt", "", "", "C:\\a\\b", "txt");
  // Only '/' separates here, so "C:" is an ordinary directory name.
  EXPECT_PARTS(kPosix, "C:/a", "", "C:", "a", "");
}

TEST(FilePathPosix, ComposesAndFormsDirectories) {
  EXPECT_EQ(full("/opt/app/Log/x.xml", kPosix), "/opt/app/Log/x.xml");
  EXPECT_EQ(full("a\\b/c", kPosix), "a\\b/c");
  EXPECT_EQ(full(".bashrc", kPosix), ".bashrc");
  EXPECT_EQ(full("/home/u/.bashrc", kPosix), "/home/u/.bashrc");
  // Unlike the Windows "C:\\x" case, the POSIX root is not doubled.
  EXPECT_EQ(full("/x", kPosix), "/x");
  EXPECT_EQ(directoryForm("/opt/app/Log", kPosix), "/opt/app/Log");
  EXPECT_EQ(directoryForm("/opt/app/Log/", kPosix), "/opt/app/Log");
  EXPECT_EQ(directoryForm("/", kPosix), "/");
  EXPECT_EQ(directoryForm("/tmp", kPosix), "/tmp");
  EXPECT_EQ(directoryForm("logs", kPosix), "logs");
  EXPECT_EQ(directoryForm("a/logs.d", kPosix), "a/logs.d");
}

TEST(FilePath, DefaultsToTheNativeStyle) {
  // setPath returns the object, so the copy keeps both the explicit style and the parts.
  EXPECT_EQ(FilePath().style(), qel::kNativePathStyle);
  const FilePath copy = FilePath(kWin).setPath("C:\\a\\b.c");
  EXPECT_EQ(copy.style(), kWin);
  EXPECT_STREQ(copy.dir().cStr(), "\\a");
}

}  // namespace
