#!/usr/bin/env bash
# Runs a JVM command line and fails when it exits non-zero or when the JVM
# prints any JNI warning or error (-Xcheck:jni reports them on the console and
# carries on, so the exit code alone does not catch them), or warns that native
# access was not enabled for code that loads a library (JDK 22 and later).
set -u
# The JVM reads arguments and writes output in the locale's encoding: make it
# UTF-8 whatever the caller's environment says.
export LC_ALL=C.UTF-8
# Environment fixtures read by the Java tests of NativeOSEnv.
export QEL_TEST_EMPTY=
export QEL_TEST_BAD_BYTES=$'ok\xff'
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
rc=$?
cat "$out"
if grep -qE 'WARNING in native method|FATAL ERROR in native method|JNI (WARNING|ERROR)|WARNING: JNI|Warning: .*JNI' "$out"; then
  echo "jvm-checked: the JVM reported JNI misuse" >&2
  exit 1
fi
if grep -qE '^WARNING: (A restricted method|Use --enable-native-access)' "$out"; then
  echo "jvm-checked: native access was not enabled" >&2
  exit 1
fi
exit $rc
