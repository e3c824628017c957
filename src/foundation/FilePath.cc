#include "foundation/FilePath.h"

#include <cstring>
#include <string>

#include "foundation/PathText.h"
#include "platform/Mbcs.h"

namespace {

using qel::PathStyle;

MString slice(const char* begin, const char* end) {
  return MString(std::string(begin, static_cast<std::size_t>(end - begin)).c_str());
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// True when the last character of text is a separator (as in the root).
bool endsInSeparator(const MString& text, PathStyle style) {
  const char* s = text.cStr();
  if (s == nullptr || *s == '\0') {
    return false;
  }
  const char* last = qel::port::prevChar(s, s + std::strlen(s));
  return qel::port::charWidth(last) == 1 && qel::isPathSeparator(*last, style);
}

}  // namespace

FilePath::FilePath(PathStyle style) : style_(style) {}

FilePath::~FilePath() = default;

FilePath& FilePath::setPath(const char* path) {
  path_ = path;
  path_.trimLeft();
  path_.trimRight();

  const char* p = path_.cStr() != nullptr ? path_.cStr() : "";
  drive_.clear();
  if (qel::hasDrives(style_) && isDriveLetter(p[0]) && p[1] == ':') {
    drive_ = slice(p, p + 1);
    p += 2;
  }
  // Walk whole characters: a trail byte of a multibyte character may look
  // like a separator or a dot in some code pages.
  const char* afterSeparator = nullptr;
  const char* dot = nullptr;
  const char* end = p;
  for (; *end != '\0'; end = qel::port::nextChar(end)) {
    if (qel::port::charWidth(end) != 1) {
      continue;
    }
    if (qel::isPathSeparator(*end, style_)) {
      afterSeparator = end + 1;
    } else if (*end == '.') {
      dot = end;
    }
  }
  const char* name = p;
  dir_.clear();
  if (afterSeparator != nullptr) {
    // Drop the trailing separator unless it is all there is (the root).
    const char* dirEnd = afterSeparator - p > 1 ? afterSeparator - 1 : afterSeparator;
    dir_ = toBackslashes(slice(p, dirEnd).cStr(), style_);
    name = afterSeparator;
  }
  if (dot != nullptr && dot >= name) {
    fname_ = slice(name, dot);
    ext_ = slice(dot + 1, end);
  } else {
    fname_ = slice(name, end);
    ext_.clear();
  }
  return *this;
}

FilePath& FilePath::setDirectory(const char* path) {
  setPath(path);
  MString last(fname_);
  if (!ext_.isEmpty()) {
    last.append('.').append(ext_.cStr());
  }
  if (!last.isEmpty()) {
    // The root (or any directory ending in a separator) has its separator
    // already; a relative name with no directory in front stays relative.
    if (!dir_.isEmpty() && !endsInSeparator(dir_, style_)) {
      dir_.append(qel::pathSeparator(style_));
    }
    dir_.append(last.cStr());
  }
  fname_.clear();
  ext_.clear();
  return *this;
}

FilePath& FilePath::setDrive(const char* drive) {
  drive_ = drive;
  return *this;
}

FilePath& FilePath::setDir(const char* dir) {
  dir_ = dir;
  return *this;
}

FilePath& FilePath::setFname(const char* fname) {
  fname_ = fname;
  return *this;
}

FilePath& FilePath::setExt(const char* ext) {
  ext_ = ext;
  return *this;
}

int FilePath::driveAndDir(MString& out) const {
  out.clear();
  if (!drive_.isEmpty()) {
    out.append(drive_.cStr()).append(':');
  }
  out.append(dir_.cStr());
  return dir_.isEmpty() ? 0 : 1;
}

MString FilePath::fullPath() const {
  MString out;
  const int hasDir = driveAndDir(out);
  // A name of extension only (".profile") is still a name: it gets its
  // separator like any other.
  // POSIX leaves a path that starts with exactly two slashes to the
  // implementation, so the root directory gets no second separator there;
  // Windows reads "C:\\x" as "C:\x" and keeps the composed form.
  const bool posixRoot = style_ == qel::PathStyle::kPosix && dir_ == "/";
  if (hasDir != 0 && !posixRoot && (!fname_.isEmpty() || !ext_.isEmpty())) {
    out.append(qel::pathSeparator(style_));
  }
  out.append(fname_.cStr());
  if (!ext_.isEmpty()) {
    out.append('.').append(ext_.cStr());
  }
  return toBackslashes(out.cStr(), style_);
}
