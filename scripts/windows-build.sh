#!/usr/bin/env bash
# Builds qelNative for Windows from the same sources with Debian's mingw-w64
# cross compilers (see scripts/setup.sh) and tests what can run here.
#
#   scripts/windows-build.sh [x86_64|i686|all]     (default: all)
#
# x86_64 (build-win64): the library, qelNative.dll, qel-paths.exe and the C++
#   tests; ctest runs the tests under wine64 (one ctest per GoogleTest suite),
#   checks the DLL's export table and loads it to find every JNI entry point.
# i686 (build-win32): the 32-bit DLL a 32-bit Windows JVM loads, and
#   qel-paths.exe; 32-bit programs do not run under this machine's wine, so
#   only the build and the export table are checked.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
arch=${1:-all}
jobs=${QEL_JOBS:-$(nproc)}

# Optimised for size: both DLLs travel in the one jar beside the Linux library,
# and the three must stay under 1.5 MB (about 40 KB less each, compressed).
configure() {
  local dir=$1 triple=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-Os -g -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Os -g -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-"$triple".cmake \
    -DQEL_BUILD_JAVA=OFF -DQEL_BUILD_JNI=ON "$@"
}

if [ "$arch" = all ] || [ "$arch" = x86_64 ]; then
  echo "== Windows x86_64: build, C++ tests under wine64 =="
  configure build-win64 x86_64
  cmake --build build-win64 -j"$jobs"
  ctest --test-dir build-win64 --output-on-failure -j"$jobs"
fi
if [ "$arch" = all ] || [ "$arch" = i686 ]; then
  echo "== Windows i686: build, export table =="
  configure build-win32 i686 -DQEL_BUILD_TESTS=OFF
  cmake --build build-win32 -j"$jobs"
  tests/exported-symbols-pe.sh i686-w64-mingw32-objdump build-win32/src/jni/qelNative.dll
fi

# One jar for every platform built here: the Windows DLLs go into the jar of
# the Linux build (build/qel.jar, when it exists) beside its own library,
# under the directories the loader looks in (os.arch "amd64" and "x86").
jar=${QEL_JAR:-build/qel.jar}
if [ -f "$jar" ]; then
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  res=com/corvane/core/util/jni/native
  # Stripped, as the Linux library is: the debug information stays in the
  # build trees' DLLs.
  for pair in "build-win64:windows-x86_64:x86_64" "build-win32:windows-x86:i686"; do
    IFS=: read -r dir platform triple <<<"$pair"
    dll=$dir/src/jni/qelNative.dll
    [ -f "$dll" ] || continue
    mkdir -p "$stage/$res/$platform"
    "$triple"-w64-mingw32-strip -o "$stage/$res/$platform/qelNative.dll" "$dll"
  done
  if [ -d "$stage/com" ]; then
    jar uf "$jar" -C "$stage" "$res"
    echo "== $jar carries: =="
    jar tf "$jar" | grep "^$res/.*[^/]$"
    # One download for every platform stays small.
    size=$(stat -c %s "$jar")
    echo "== $jar: $size bytes =="
    if [ "$arch" = all ] && [ "$size" -ge 1500000 ]; then
      echo "FAIL: $jar is 1.5 MB or more" >&2
      exit 1
    fi
  fi
fi
