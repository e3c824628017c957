#!/usr/bin/env bash
# The installed qel tool: installs a build tree into a scratch prefix and runs
# bin/qel from there, directly and through a link in another directory (as from
# PATH). It must find the installed jars, the installed library and the
# installed Lang directory, and the tool jar must run alone with java -jar.
# Usage: install-checks.sh CMAKE BUILD_DIR SCRATCH_DIR
set -euo pipefail
cmake=$1
build=$2
scratch=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$scratch"
prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for f in bin/qel share/java/qel.jar "share/java/qel-$(sed -n 's/^Implementation-Version: //p' \
    "$build/java/qel.mf").jar" share/qel/qel-tool.jar libexec/qel/qel-paths \
    share/qelnative/Lang/InfoStrings-English.properties share/man/man1/qel.1.gz \
    share/bash-completion/completions/qel; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
libdir=$(cd "$prefix" && find lib* -path '*/jni/libqelNative.so' | head -1)
[ -n "$libdir" ] || fail "jni/libqelNative.so not installed"

want=900150983cd24fb0d6963f7d28e17f72
got=$("$prefix/bin/qel" md5 abc) || fail "qel md5 abc: exit code $?"
[ "$got" = "$want" ] || fail "qel md5 abc: $got"

# The start-up archive, as the package makes it when installed: the command runs as usual, and
# the archive it leaves is one the JVM maps (-Xshare:on fails the run otherwise).
mkdir -p "$prefix/var/cache/qelnative"
got=$(QEL_MAKE_ARCHIVE=1 "$prefix/bin/qel" md5 abc) || fail "making the archive: exit code $?"
[ "$got" = "$want" ] || fail "QEL_MAKE_ARCHIVE=1 qel md5 abc: $got"
ls "$prefix"/var/cache/qelnative/*.jsa >/dev/null || fail "no archive made"
[ -z "$(find "$prefix/var/cache/qelnative" -type f ! -name '*.jsa')" ] \
  || fail "files left beside the archive"
got=$(QEL_JAVA_OPTS=-Xshare:on "$prefix/bin/qel" md5 abc) || fail "qel with the archive: exit $?"
[ "$got" = "$want" ] || fail "qel md5 abc with the archive: $got"

mkdir -p "$scratch/path"
ln -s "$prefix/bin/qel" "$scratch/path/qel"
out=$(cd / && PATH=$scratch/path:$PATH qel demo) || fail "qel demo from PATH: exit code $?"
grep -qx "native library: $prefix/$libdir" <<<"$out" \
  || fail "qel demo does not use the installed library: $(grep 'native library' <<<"$out")"
grep -q "^language directory  *$prefix/share/qelnative/Lang\$" <<<"$out" \
  || fail "qel demo: not the installed Lang: $(grep 'language directory' <<<"$out")"

got=$(java -jar "$prefix/share/qel/qel-tool.jar" md5 abc) || fail "java -jar qel-tool.jar"
[ "$got" = "$want" ] || fail "java -jar qel-tool.jar md5 abc: $got"
echo "install checks: OK"
