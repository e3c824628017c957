// PathStyle: which rules path texts follow.
//
// Windows style: parts separated by "\" ("/" also accepted on input, and
// turned into "\" on output), an optional drive letter with a colon in front
// ("C:"), the root written "\". POSIX style: parts separated by "/" only (a
// backslash is an ordinary character of a name), no drive, the root "/".
//
// Paths of the running system use the native style; the other style is there
// for texts that come from (or go to) the other kind of system, and for tests.
#ifndef QEL_FOUNDATION_PATHSTYLE_H_
#define QEL_FOUNDATION_PATHSTYLE_H_

namespace qel {

enum class PathStyle { kWindows, kPosix };

#if defined(_WIN32)
constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
#else
constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

// The separator written into composed paths.
constexpr char pathSeparator(PathStyle style) { return style == PathStyle::kWindows ? '\\' : '/'; }

// The separator as a one-character text.
constexpr const char* pathSeparatorText(PathStyle style) {
  return style == PathStyle::kWindows ? "\\" : "/";
}

// True for a byte that separates parts of a path being read.
constexpr bool isPathSeparator(char c, PathStyle style) {
  return c == '/' || (c == '\\' && style == PathStyle::kWindows);
}

// True when the style knows drive letters.
constexpr bool hasDrives(PathStyle style) { return style == PathStyle::kWindows; }

}  // namespace qel

#endif  // QEL_FOUNDATION_PATHSTYLE_H_
