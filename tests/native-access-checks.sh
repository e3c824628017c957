#!/usr/bin/env bash
# Native access on a JDK that restricts it (22 and later): the documented
# options and the tool jar's manifest load the library without a warning; a JVM
# that denies access gets an UnsatisfiedLinkError naming the option to add, for
# the class path and for the module path.
# Usage: native-access-checks.sh JAVA QEL_JAR QEL_TOOL_JAR MODULE_NAME BIN_QEL
set -euo pipefail
java=$1
jar=$2
tool=$3
module=$4
launcher=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
want=900150983cd24fb0d6963f7d28e17f72
main=com.corvane.qel.cli.Qel
deny=--illegal-native-access=deny

# clean LABEL COMMAND...: prints the digest of abc, and nothing on stderr.
clean() {
  local label=$1; shift
  local out
  out=$("$@" md5 abc 2>"$tmp/err") || fail "$label: exit code $?: $(cat "$tmp/err")"
  [ "$out" = "$want" ] || fail "$label: $out"
  [ ! -s "$tmp/err" ] || fail "$label: $(cat "$tmp/err")"
}
# denied LABEL FLAG COMMAND...: fails and names FLAG, without ExceptionInInitializerError.
denied() {
  local label=$1 flag=$2; shift 2
  local rc=0
  "$@" md5 abc >/dev/null 2>"$tmp/err" || rc=$?
  [ "$rc" = 1 ] || fail "$label: exit code $rc: $(cat "$tmp/err")"
  grep -qF -- "add $flag to the java command line" "$tmp/err" \
    || fail "$label: the option is not named: $(cat "$tmp/err")"
  ! grep -q ExceptionInInitializerError "$tmp/err" || fail "$label: $(cat "$tmp/err")"
}

clean "class path, option" "$java" --enable-native-access=ALL-UNNAMED -cp "$tool:$jar" $main
clean "java -jar, manifest" "$java" $deny -jar "$tool"
clean "module path, option" "$java" $deny --enable-native-access="$module" \
  -p "$jar" --add-modules "$module" -cp "$tool" $main
clean "bin/qel" env QEL_JAVA="$java" QEL_JAR="$jar" QEL_JAVA_OPTS=$deny "$launcher"
denied "class path, denied" --enable-native-access=ALL-UNNAMED "$java" $deny -cp "$tool:$jar" $main
denied "module path, denied" --enable-native-access="$module" \
  "$java" $deny -p "$jar" --add-modules "$module" -cp "$tool" $main
# Without the option the JVM warns (which the test wrapper would catch): not checked here.
"$java" -p "$jar" --describe-module "$module" >"$tmp/module"
for p in com.corvane.core.util.jni com.corvane.core.zkid; do
  grep -qx "exports $p" "$tmp/module" || fail "module $module does not export $p"
done
echo "native access checks: OK"
