#!/usr/bin/env bash
# Builds the Debian packages: a release build in build-deb/ for /usr with
# Debian's hardening flags (dpkg-buildflags), then cpack, one .deb per
# package, then lintian when it is installed (any error or warning fails).
# With --check (as root) it also installs them, runs qel from PATH, reads
# `man qel`, tries the completion, removes and purges them, and checks that
# nothing is left behind but what was there before.
# Usage: scripts/package.sh [--check] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
build=${1:-build-deb}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DQEL_INSTALLED_HOME=/usr/share/qelnative -DQEL_BUILD_TESTS=OFF \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B package >/dev/null)
debs=("$build"/package/*.deb)
printf 'package: %s\n' "${debs[@]}"

if command -v lintian >/dev/null; then
  # Not checked: initial-upload-closes-no-bugs (these packages are not uploaded to
  # Debian's archive, so there is no "intent to package" bug to close). Info tags are
  # allowed: no-symbols-control-file (the C++ interface is held by its own export list).
  lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "${debs[@]}"
  echo "lintian: no errors, no warnings"
else
  echo "lintian not installed: packages not checked"
fi
$check || exit 0

fail() { echo "package check: FAIL: $*"; exit 1; }
names=()
for deb in "${debs[@]}"; do names+=("$(dpkg-deb -f "$deb" Package)"); done
# Every path the packages hold or make, and whether it exists: after purge it must
# be as before.
paths=$(for deb in "${debs[@]}"; do dpkg-deb -c "$deb"; done |
  awk '{ p = $6; sub(/^\./, "", p); sub(/\/$/, "", p); if (p != "") print p }' | sort -u)
paths+=$'\n/var/cache/qelnative\n/var/lib/qelnative'
snapshot() {
  while read -r p; do
    if [ -e "$p" ] || [ -L "$p" ]; then echo "$p"; fi
  done <<<"$paths"
}
pam_before=$(cat /etc/pam.d/qelnative 2>/dev/null || echo "(none)")
before=$(snapshot)

dpkg -i "${debs[@]}" >/dev/null
cleanup() { dpkg -P "${names[@]}" >/dev/null 2>&1 || true; }
trap cleanup EXIT
for name in "${names[@]}"; do
  dpkg-query -W -f='${Status}' "$name" | grep -q "install ok installed" || fail "$name not installed"
done
# Every file in exactly one package.
dups=$(for name in "${names[@]}"; do dpkg -L "$name"; done | sort |
  while read -r f; do [ -d "$f" ] || echo "$f"; done | uniq -d)
[ -z "$dups" ] || fail "files in more than one package: $dups"

cd /
want=900150983cd24fb0d6963f7d28e17f72
[ "$(command -v qel)" = /usr/bin/qel ] || fail "qel is not on PATH"
got=$(qel md5 abc)
[ "$got" = "$want" ] || fail "qel md5 abc: $got"
out=$(qel demo)
libdir=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
grep -q "^native library: /usr/lib/$libdir/jni/libqelNative.so" <<<"$out" || fail "qel demo: $out"
out=$(env -u ZKHome qel paths)
grep -q "^language directory  */usr/share/qelnative/Lang$" <<<"$out" || fail "qel paths: $out"
ls /var/cache/qelnative/*.jsa >/dev/null 2>&1 || fail "no start-up archive made at installation"
man -w qel >/dev/null || fail "man qel: no page"
# The whole page first: grep -q leaving early would break man's pipe (pipefail).
page=$(MANWIDTH=80 man qel 2>/dev/null) || fail "man qel failed"
grep -q "qel md5" <<<"$page" || fail "man qel does not describe md5"
# The completion, as bash-completion loads it: the subcommands after "qel ".
completions=$(bash -c '. /usr/share/bash-completion/completions/qel
  COMP_WORDS=(qel m); COMP_CWORD=1; COMP_LINE="qel m"; COMP_POINT=5
  _complete_qel qel m qel 2>/dev/null || true; printf "%s\n" "${COMPREPLY[@]}"')
grep -qx md5 <<<"$completions" || fail "completion of 'qel m': $completions"

dpkg -r "${names[@]}" >/dev/null
[ ! -e /usr/bin/qel ] || fail "qel left after dpkg -r"
[ -f /etc/pam.d/qelnative ] || fail "dpkg -r removed the PAM service (a conffile)"
# What remove left (conffiles, maintainer scripts) goes with purge.
# (dpkg-query fails for the packages remove has forgotten altogether.)
left=$({ dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${names[@]}" 2>/dev/null || true; } |
  awk '$1 == "config-files" { print $2 }')
[ -n "$left" ] || fail "dpkg -r left nothing to purge (the PAM conffile)"
# shellcheck disable=SC2086  # one package name a word
dpkg -P $left >/dev/null
trap - EXIT
after=$(snapshot)
[ "$before" = "$after" ] || fail "left behind after purge: $(diff <(echo "$before") <(echo "$after"))"
[ "$(cat /etc/pam.d/qelnative 2>/dev/null || echo "(none)")" = "$pam_before" ] \
  || fail "the PAM service that was there before is not there after purge"
echo "package check: OK"
