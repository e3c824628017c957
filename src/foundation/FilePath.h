// FilePath: a path split into drive, directory, file name and extension, and
// put back together.
//
// Splitting (setPath) follows the runtime library's classic rules: in
// Windows style a drive is the first character, a letter, when the second is
// a colon;
// the directory runs up to and including the last separator; the extension
// starts at the last dot after that separator; the file name is what lies
// between. Stored parts then drop their punctuation:
//   drive  "C" (no colon; empty without a drive, always empty in POSIX style)
//   dir    with native separators, without a trailing separator except for
//          the root alone ("\" or "/"); empty when the path has none
//   fname  the file name without extension
//   ext    the extension without its dot
// So "C:\inst\Log\x.xml" gives C, \inst\Log, x, xml, and "/opt/app/" gives
// "", /opt/app, "", "".
//
// The stored full path is the text last given to setPath, trimmed of white
// space at both ends; the part setters do not change it. fullPath() composes
// the parts afresh.
//
// Value type: copies are independent; one thread at a time per object.
#ifndef QEL_FOUNDATION_FILEPATH_H_
#define QEL_FOUNDATION_FILEPATH_H_

#include "foundation/PathStyle.h"
#include "qelLib/MString.h"

class FilePath {
 public:
  // All parts empty.
  explicit FilePath(qel::PathStyle style = qel::kNativePathStyle);
  virtual ~FilePath();
  FilePath(const FilePath&) = default;
  FilePath& operator=(const FilePath&) = default;

  // Stores the path (a null path counts as empty), trims it and splits it.
  FilePath& setPath(const char* path);
  // Treats the whole path as a directory: after setPath, a file name and
  // extension are moved onto the directory, so C:\inst\Log gives drive C,
  // directory \inst\Log and no file name.
  FilePath& setDirectory(const char* path);

  MString& drive() { return drive_; }
  MString& dir() { return dir_; }
  MString& fname() { return fname_; }
  MString& ext() { return ext_; }
  const MString& drive() const { return drive_; }
  const MString& dir() const { return dir_; }
  const MString& fname() const { return fname_; }
  const MString& ext() const { return ext_; }
  // The trimmed text last given to setPath.
  const MString& path() const { return path_; }
  qel::PathStyle style() const { return style_; }

  // Replace one part with the text given, unconverted (null gives empty).
  FilePath& setDrive(const char* drive);
  FilePath& setDir(const char* dir);
  FilePath& setFname(const char* fname);
  FilePath& setExt(const char* ext);

  // out = the drive and a colon (when there is a drive), then the directory.
  // 1 when the directory is not empty, else 0.
  int driveAndDir(MString& out) const;
  // driveAndDir, then a separator (when there was a directory and a name
  // follows) and the file name, then "." and the extension (when there is
  // one, even without a file name: "/home/u/.profile" comes back whole), all
  // with the style's separators. The Windows root directory gives two
  // separators in front of the name ("C:\\x"), which the system reads as
  // one; the POSIX root gives one ("/x": two would mean something else).
  MString fullPath() const;

 private:
  MString path_;
  MString drive_;
  MString dir_;
  MString fname_;
  MString ext_;
  qel::PathStyle style_;
};

#endif  // QEL_FOUNDATION_FILEPATH_H_
