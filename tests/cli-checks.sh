#!/usr/bin/env bash
# End-to-end checks of the qel tool through the JVM (under -Xcheck:jni).
# Usage: cli-checks.sh JAVA QEL_JAR
set -euo pipefail
java=$1
jar=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
qel() { "$java" -Xcheck:jni -cp "$jar" com.corvane.qel.cli.Qel "$@"; }
fail() { echo "FAIL: $*"; exit 1; }
expect() {  # expect WANT COMMAND...
  local want=$1; shift
  local got; got=$(qel "$@")
  [ "$got" = "$want" ] || fail "qel $*: got '$got', want '$want'"
}

expect 900150983cd24fb0d6963f7d28e17f72 md5 abc
expect 712f904c91 md5 --short abc
expect "$HOME" env HOME

# Global diagnostic options and switches leave stdout to the command.
expect 900150983cd24fb0d6963f7d28e17f72 --trace --log-to-file md5 abc
QEL_TRACE=1 expect 900150983cd24fb0d6963f7d28e17f72 md5 abc
QEL_TRACE=1 expect 900150983cd24fb0d6963f7d28e17f72 --trace md5 abc
help=$(qel --help)
for opt in --trace --log-to-file; do
  grep -q -- "^  $opt " <<<"$help" || fail "--help does not list $opt"
done

# A large binary file, a text file and an all-ASCII file of every length mod 4.
head -c 5000003 /dev/urandom >"$tmp/big.bin"
for f in "$tmp/big.bin" "$0"; do
  expect "$(md5sum <"$f" | cut -d' ' -f1)" md5 --file "$f"
done
for n in 0 1 2 3 4 5; do
  head -c "$n" /dev/zero | tr '\0' 'a' >"$tmp/a$n"
  expect "$(md5sum <"$tmp/a$n" | cut -d' ' -f1)" md5 --file "$tmp/a$n"
done

ids=$(qel uuid --count 3)
[ "$(grep -cE '^[0-9a-f]{32}$' <<<"$ids")" = 3 ] || fail "uuid --count 3: $ids"
id=$(head -1 <<<"$ids")
expect "$id" gid "$id"
expect valid uuid --check "$id"

for text in "plain" "Grüße ~ ^ \\ tab	end" ""; do
  expect "$text" decrypt "$(qel encrypt "$text")"
done
expect 's3cr^t~' pw -d "$(qel pw 's3cr^t~')"
expect $'user:     alice\npassword: pw' unpw -d "$(qel unpw alice pw)"

# Programs: qel exits with the child's code; a time-out ends the child's whole
# process group. The sleeps carry this script's pid so that no other process
# can be taken for a survivor.
rc=0; out=$(qel run /bin/sh -c 'exit 3') || rc=$?
[ "$rc" = 3 ] || fail "run exit 3: exit code $rc"
grep -q "Execution COMPLETE" <<<"$out" || fail "run exit 3: no 'Execution COMPLETE' in: $out"
nap="sleep 30.$$"
start=$(date +%s%N)
rc=0; out=$(qel run --new-group --timeout 500 /bin/sh -c "$nap & $nap") || rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$rc" = 101 ] || fail "run --timeout 500: exit code $rc"
[ "$ms" -lt 2500 ] || fail "run --timeout 500: took $ms ms"
grep -q "Process Timed out - TERMINATED" <<<"$out" || fail "run --timeout 500: report: $out"
if pgrep -f "^$nap\$" >/dev/null; then
  fail "run --timeout 500 --new-group left '$nap' running"
fi
for usage in "run" "run --timeout soon /bin/true" "run --priority urgent /bin/true" \
    "run --bogus /bin/true" "run --password-fd 3 /bin/true"; do
  rc=0; qel $usage >/dev/null 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "qel $usage: exit code $rc, want 2"
done
# Another account (root with tests/setup-logon-user.sh): right and wrong
# password; without root the logon is refused and reported.
if [ "$(id -u)" = 0 ] && id qeltest >/dev/null 2>&1 && [ -e /etc/pam.d/qelnative ]; then
  out=$(qel run --user qeltest --password-fd 3 /usr/bin/id -un 3<<<'qel-Test-pw1')
  grep -qx qeltest <<<"$out" || fail "run --user: $out"
  rc=0; out=$(qel run --user qeltest /usr/bin/id -un <<<'wrong') || rc=$?
  [ "$rc" = 255 ] && grep -q "Logon as user qeltest failed." <<<"$out" || fail "run --user, wrong password: $rc $out"
  if runuser -u nobody -- true 2>/dev/null; then
    rc=0; out=$(runuser -u nobody -- "$java" -Xcheck:jni -cp "$jar" com.corvane.qel.cli.Qel \
      run --user qeltest /usr/bin/id -un </dev/null) || rc=$?
    [ "$rc" = 255 ] && grep -q "Operation not permitted" <<<"$out" || fail "run --user as nobody: $rc $out"
  fi
fi
echo "cli checks: OK"
