// libFuzzer target for path splitting in both styles.
//
// The first input byte picks the style (Windows or POSIX) and the locale's
// encoding (single-byte or UTF-8); the rest, up to the first zero byte, is
// the path. Splitting what fullPath() composed must give the same parts
// again when there is a name that did not end in a dot (the dot is dropped,
// so "x.y." comes back as "x.y" and "x ." as "x "; without a name the
// composed path is the drive and directory alone), the directory form must leave no file name, and
// parentDir() must give a prefix of the converted path. A mismatch traps; out-of-bounds access is
// left to the sanitizers.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/FilePath.h"
#include "foundation/PathFunctions.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string str(const MString& s) { return s.cStr() == nullptr ? std::string() : s.cStr(); }

bool sameParts(const FilePath& a, const FilePath& b) {
  return str(a.drive()) == str(b.drive()) && str(a.dir()) == str(b.dir()) &&
         str(a.fname()) == str(b.fname()) && str(a.ext()) == str(b.ext());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const qel::PathStyle style =
      (data[0] & 1) != 0 ? qel::PathStyle::kWindows : qel::PathStyle::kPosix;
  std::setlocale(LC_ALL, (data[0] & 2) != 0 ? "C.UTF-8" : "C");
  const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path(in.substr(0, in.find('\0')));

  FilePath split(style);
  split.setPath(path.c_str());
  check(str(split.path()).size() <= path.size());
  check(qel::hasDrives(style) || split.drive().isEmpty());
  const MString composed = split.fullPath();
  FilePath again(style);
  again.setPath(composed.cStr());
  const std::string trimmed = str(split.path());
  const bool dotLost = split.ext().isEmpty() && !trimmed.empty() && trimmed.back() == '.';
  if (!dotLost && (!split.fname().isEmpty() || !split.ext().isEmpty())) {
    check(sameParts(split, again));
  } else if (split.fname().isEmpty() && split.ext().isEmpty()) {
    MString driveAndDir;
    split.driveAndDir(driveAndDir);
    check(str(composed) == str(toBackslashes(driveAndDir.cStr(), style)));
    check(str(again.drive()) == str(split.drive()));
  }

  FilePath dir(style);
  dir.setDirectory(path.c_str());
  check(dir.fname().isEmpty() && dir.ext().isEmpty());

  const std::string converted = str(toBackslashes(path.c_str(), style));
  check(converted.size() == path.size());
  const std::string parent = str(parentDir(path.c_str(), style));
  check(parent.size() <= converted.size() && converted.compare(0, parent.size(), parent) == 0);
  return 0;
}
