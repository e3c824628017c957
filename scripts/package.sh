#!/usr/bin/env bash
# Builds the Debian package of a built tree (default build/) with CPack. With
# --check (as root) it then installs the package, runs qel from PATH and
# removes the package again (its PAM service, a conffile, stays).
# Usage: scripts/package.sh [--check] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
build=${1:-build}
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B package >/dev/null)
deb=$(ls "$build"/package/qelnative_*.deb)
echo "package: $deb"
$check || exit 0

dpkg -i "$deb" >/dev/null
trap 'dpkg -r qelnative >/dev/null' EXIT
cd /
want=900150983cd24fb0d6963f7d28e17f72
[ "$(command -v qel)" = /usr/bin/qel ] || { echo "qel is not on PATH"; exit 1; }
got=$(qel md5 abc)
[ "$got" = "$want" ] || { echo "qel md5 abc: $got"; exit 1; }
out=$(qel demo)
grep -q "^native library: /opt/qelnative/lib" <<<"$out" || { echo "qel demo: $out"; exit 1; }
echo "package check: OK"
