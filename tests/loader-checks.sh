#!/usr/bin/env bash
# How the Java classes find and load the native library, each case in a fresh
# JVM: an explicit path is used or fails with its reason (never a fallback), a
# file that is not this library is recognised at load, an unusable temporary
# directory is named, and an extracted copy is never left behind.
# Usage: loader-checks.sh JAVA QEL_JAR QEL_TOOL_JAR LIBRARY
set -euo pipefail
java=$1
jar=$2
tool=$3
library=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
access=()
if "$java" --enable-native-access=ALL-UNNAMED -version >/dev/null 2>&1; then
  access=(--enable-native-access=ALL-UNNAMED)
fi
fail() { echo "FAIL: $*"; exit 1; }
qel() { "$java" -Xcheck:jni "${access[@]}" "$@" -cp "$tool:$jar" com.corvane.qel.cli.Qel md5 abc; }
# refused PATTERN JVM_OPTIONS...: the library does not load, stderr says PATTERN.
refused() {
  local pattern=$1; shift
  local rc=0
  qel "$@" >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" = 1 ] || fail "$*: exit code $rc, output $(cat "$tmp/out" "$tmp/err")"
  grep -qF -- "$pattern" "$tmp/err" || fail "$*: stderr lacks '$pattern': $(cat "$tmp/err")"
  ! grep -q "ExceptionInInitializerError" "$tmp/err" || fail "$*: $(cat "$tmp/err")"
}

# The explicit path: missing, relative, not a library, another library. The jar's own
# copy would load: it must not be tried.
p=qelNative.library.path
refused "$p=$tmp/none.so: no such file" -D$p="$tmp/none.so"
refused "$p=libqelNative.so: not an absolute path" -D$p=libqelNative.so
refused "$p=$tmp: not a regular file" -D$p="$tmp"
printf 'not a library' >"$tmp/text.so"
refused "$p=$tmp/text.so: " -D$p="$tmp/text.so"
# awk reads to the end: leaving early would fail the pipeline (SIGPIPE) under pipefail.
other=$(ldconfig -p | awk '$1 == "libz.so.1" && !found {print $NF; found = 1}')
if [ -n "$other" ]; then
  refused "$p=$other is not the qelNative library" -D$p="$other"
fi
[ "$(qel -D$p="$library")" = 900150983cd24fb0d6963f7d28e17f72 ] || fail "the explicit path"

# The bundled copy: an unusable java.io.tmpdir is named with the reason.
refused "java.io.tmpdir=$tmp/none is unusable: no such directory" -Djava.io.tmpdir="$tmp/none"
refused "java.io.tmpdir=$tmp/text.so is unusable: not a directory" -Djava.io.tmpdir="$tmp/text.so"

# Extracted copies: deleted once loaded; those of dead processes (older than a minute)
# removed by the next extraction; a young one, or a living process's, left alone.
mkdir "$tmp/t"
for d in qelNative-999999999-old qelNative-999999998-young "qelNative-$$-alive"; do
  mkdir "$tmp/t/$d"
  touch "$tmp/t/$d/libqelNative.so"
done
touch -d '-2 minutes' "$tmp/t/qelNative-999999999-old" "$tmp/t/qelNative-$$-alive"
[ "$(qel -Djava.io.tmpdir="$tmp/t")" = 900150983cd24fb0d6963f7d28e17f72 ] || fail "bundled copy"
left=$(cd "$tmp/t" && ls | sort | tr '\n' ' ')
[ "$left" = "qelNative-$$-alive qelNative-999999998-young " ] || fail "after extraction: $left"

# An exit racing the first load never strands the copy.
rm -rf "$tmp/t"/*
cat >"$tmp/Race.java" <<'JAVA'
public class Race {
  public static void main(String[] args) throws Exception {
    new Thread(() -> new com.corvane.core.util.jni.NativeRandNum().close()).start();
    Thread.sleep(Integer.parseInt(args[0]));
    System.exit(0);
  }
}
JAVA
javac=$(dirname "$(readlink -f "$(command -v "$java")")")/javac
"$javac" -d "$tmp/race" -cp "$jar" "$tmp/Race.java"
for ms in 0 2 5 10 20 40; do
  "$java" "${access[@]}" -Djava.io.tmpdir="$tmp/t" -cp "$tmp/race:$jar" Race "$ms" 2>/dev/null || true
done
left=$(ls -A "$tmp/t")
[ -z "$left" ] || fail "an exit racing the load left: $left"
echo "loader checks: OK"
