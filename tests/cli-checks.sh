#!/usr/bin/env bash
# End-to-end checks of the qel tool through the JVM (under -Xcheck:jni).
# Usage: cli-checks.sh JAVA QEL_JAR QEL_TOOL_JAR
set -euo pipefail
java=$1
jar=$2
tool=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
access=()
if "$java" --enable-native-access=ALL-UNNAMED -version >/dev/null 2>&1; then
  access=(--enable-native-access=ALL-UNNAMED)
fi
qel() { "$java" -Xcheck:jni "${access[@]}" -cp "$tool:$jar" com.corvane.qel.cli.Qel "$@"; }
fail() { echo "FAIL: $*"; exit 1; }
expect() {  # expect WANT COMMAND...
  local want=$1; shift
  local got; got=$(qel "$@")
  [ "$got" = "$want" ] || fail "qel $*: got '$got', want '$want'"
}
md5of() { md5sum | cut -d' ' -f1; }
# expect_error CODE PATTERN COMMAND...: exits CODE, says PATTERN on stderr, never a stack trace.
expect_error() {
  local want=$1 pattern=$2; shift 2
  local rc=0
  qel "$@" >"$tmp/out" 2>"$tmp/err" || rc=$?
  [ "$rc" = "$want" ] || fail "qel $*: exit code $rc, want $want; stderr: $(cat "$tmp/err")"
  grep -qE -- "$pattern" "$tmp/err" || fail "qel $*: stderr lacks '$pattern': $(cat "$tmp/err")"
  if grep -qE 'Exception|Error:|^\s+at ' "$tmp/err"; then
    fail "qel $*: a stack trace: $(cat "$tmp/err")"
  fi
}

expect 900150983cd24fb0d6963f7d28e17f72 md5 abc
expect 712f904c91 md5 --short abc
expect "$HOME" env HOME
EMPTY= expect "" env EMPTY
expect_error 1 "QEL_SURELY_UNSET is not set" env QEL_SURELY_UNSET

# Global diagnostic options and switches leave stdout to the command.
expect 900150983cd24fb0d6963f7d28e17f72 --trace --log-to-file md5 abc
QEL_TRACE=1 expect 900150983cd24fb0d6963f7d28e17f72 md5 abc
QEL_TRACE=1 expect 900150983cd24fb0d6963f7d28e17f72 --trace md5 abc
help=$(qel --help)
for opt in --trace --log-to-file; do
  grep -qE -- "^ +$opt " <<<"$help" || fail "--help does not list $opt"
done

# A large binary file, a text file, bytes with no ASCII at all, and an all-ASCII file of
# every length mod 4.
head -c 5000003 /dev/urandom >"$tmp/big.bin"
printf '\xff' >"$tmp/ff.bin"
printf '\x80\x81\x82' >"$tmp/808182.bin"
for f in "$tmp/big.bin" "$0" "$tmp/ff.bin" "$tmp/808182.bin"; do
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
rc=0; out=$(qel run /bin/sh -c 'exit 3' 2>&1) || rc=$?
[ "$rc" = 3 ] || fail "run exit 3: exit code $rc"
grep -q "Execution COMPLETE" <<<"$out" || fail "run exit 3: no 'Execution COMPLETE' in: $out"
nap="sleep 30.$$"
start=$(date +%s%N)
rc=0; out=$(qel run --new-group --timeout 500 /bin/sh -c "$nap & $nap" 2>&1) || rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$rc" = 101 ] || fail "run --timeout 500: exit code $rc"
# Ended by the limit, not by the 30-second sleeps (a loaded machine may start the JVM slowly).
[ "$ms" -lt 20000 ] || fail "run --timeout 500: took $ms ms"
grep -q "Process Timed out - TERMINATED" <<<"$out" || fail "run --timeout 500: report: $out"
if pgrep -f "^$nap\$" >/dev/null; then
  fail "run --timeout 500 --new-group left '$nap' running"
fi
# The program's own streams: the report goes to standard error (none with --quiet); the
# environment, PATH search and redirections.
printf 'in\n' >"$tmp/in"
out=$(QEL_GONE=1 QEL_KEPT=k qel run --quiet --unset QEL_GONE --env QEL_NEW=n=1 --path \
  sh -c 'echo "[${QEL_GONE-}][$QEL_KEPT][$QEL_NEW]"' 2>"$tmp/report")
[ "$out" = "[][k][n=1]" ] && [ ! -s "$tmp/report" ] || fail "run --env/--unset/--path/--quiet: $out"
out=$(QEL_KEPT=k qel run --clear-env /usr/bin/env 2>/dev/null)
[ -z "$out" ] || fail "run --clear-env: $out"
qel run --stdin "$tmp/in" --stdout "$tmp/out" --merge-stderr /bin/sh -c 'cat; echo e >&2' 2>"$tmp/report"
[ "$(cat "$tmp/out")" = "$(printf 'in\ne')" ] && grep -q "Execution COMPLETE" "$tmp/report" \
  || fail "run --stdin/--stdout/--merge-stderr: $(cat "$tmp/out")"
rc=0; qel run --stdin "$tmp/missing" /bin/true >/dev/null 2>&1 || rc=$?
[ "$rc" = 255 ] || fail "run --stdin missing: exit code $rc"
for usage in "run" "run --timeout soon /bin/true" "run --priority urgent /bin/true" \
    "run --bogus /bin/true" "run --password-fd 3 /bin/true" "run --env NOEQUALS /bin/true"; do
  rc=0; qel $usage >/dev/null 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "qel $usage: exit code $rc, want 2"
done
rc=0; out=$(qel run --cwd "$tmp/missing" /bin/true) || rc=$?
[ "$rc" = 255 ] && grep -q "could not be started in the working directory $tmp/missing\." <<<"$out" ||
  fail "run --cwd missing: $rc $out"
# Password lines are bounded, and read only from a descriptor the caller opened (bin/qel
# tells the tool which; the JVM opens files of its own at free numbers).
expect_error 2 "longer than 4096 bytes" run --user qeltest --password-fd 3 /bin/true 3</dev/zero
rc=0; QEL_JAVA=$java QEL_JAR=$jar QEL_JAVA_OPTS=-Xcheck:jni "$(dirname "$0")/../bin/qel" \
  run --user qeltest --password-fd 6 /bin/true 6<&- >"$tmp/out" 2>"$tmp/err" || rc=$?
[ "$rc" = 2 ] && grep -q "descriptor 6 is not open" "$tmp/err" || fail "closed --password-fd: $rc $(cat "$tmp/err")"
# Another account (root with tests/setup-logon-user.sh): right and wrong
# password; without root the logon is refused and reported.
if [ "$(id -u)" = 0 ] && id qeltest >/dev/null 2>&1 && [ -e /etc/pam.d/qelnative ]; then
  # The password is the first line, read from the descriptor itself: the program gets the rest.
  printf 'qel-Test-pw1\nfor the program\n' >"$tmp/pw"
  for how in pipe file; do
    if [ $how = pipe ]; then
      out=$(cat "$tmp/pw" | qel run --user qeltest /bin/cat)
    else
      out=$(qel run --user qeltest --password-fd 0 /bin/cat <"$tmp/pw")
    fi
    grep -qx "for the program" <<<"$out" && ! grep -q qel-Test-pw1 <<<"$out" ||
      fail "run --user, password from a $how: $out"
  done
  out=$(qel run --user qeltest --password-fd 3 /usr/bin/id -un 3<<<'qel-Test-pw1')
  grep -qx qeltest <<<"$out" || fail "run --user: $out"
  rc=0; out=$(qel run --user qeltest /usr/bin/id -un <<<'wrong') || rc=$?
  [ "$rc" = 255 ] && grep -q "Logon as user qeltest failed." <<<"$out" || fail "run --user, wrong password: $rc $out"
  if runuser -u nobody -- true 2>/dev/null; then
    rc=0; out=$(runuser -u nobody -- "$java" -Xcheck:jni "${access[@]}" -cp "$tool:$jar" com.corvane.qel.cli.Qel \
      run --user qeltest /usr/bin/id -un </dev/null) || rc=$?
    [ "$rc" = 255 ] && grep -q "Operation not permitted" <<<"$out" || fail "run --user as nobody: $rc $out"
  fi
fi
# Every command answers --help and --version on standard output.
commands="encrypt decrypt pw unpw md5 random env uuid gid paths run demo"
for c in $commands; do
  grep -qE "^ +$c( |$)" <<<"$help" || fail "--help does not list $c"
  # Whole outputs first: grep -q leaving early would end qel with a broken
  # pipe (141), which pipefail counts as a failure.
  grep -q "^Usage: qel $c" <<<"$(qel "$c" --help)" || fail "qel $c --help"
  grep -qE '^qel [0-9]+\.[0-9]+' <<<"$(qel "$c" --version)" || fail "qel $c --version"
done

# md5 --file reads pipes, standard input and files that report no size to their end,
# in memory or, beyond 1 MiB, through a temporary file.
mkfifo "$tmp/fifo"
cat "$tmp/big.bin" >"$tmp/fifo" &
expect "$(md5of <"$tmp/big.bin")" md5 --file "$tmp/fifo"
wait
expect "$(md5of <"$tmp/a5")" md5 --file /dev/stdin <"$tmp/a5"
got=$(cat "$tmp/big.bin" | qel md5 --file -)  # a pipe on standard input, not the file
[ "$got" = "$(md5of <"$tmp/big.bin")" ] || fail "md5 --file - of a 5 MB pipe: $got"
got=$(printf 'piped' | qel md5 --file /dev/stdin)
[ "$got" = "$(printf 'piped' | md5of)" ] || fail "md5 --file /dev/stdin of a pipe: $got"
expect "$(md5of </proc/version)" md5 --file /proc/version
# The reason, not the path twice.
expect_error 1 "$tmp/missing: No such file or directory\$" md5 --file "$tmp/missing"
expect_error 1 "$tmp: Is a directory\$" md5 --file "$tmp"

# A missing option value is a usage error, never data; data that looks like an option
# or an argument file follows --.
expect_error 2 "parameter for option '--key'" md5 --key
expect_error 2 "parameter for option '--key'" md5 --key --short abc
expect_error 2 "parameter for option '--file'" md5 --file
expect_error 2 "TEXT or --file" md5 --short
expect_error 2 "unexpected argument 'b'" md5 a b
expect "$(printf '%s' --key | md5of)" md5 -- --key
expect "$(printf '%s' @/etc/hostname | md5of)" md5 @/etc/hostname
expect_error 2 "Unmatched argument|Unknown" bogus
expect_error 2 "Unknown option" md5 --bogus abc
expect_error 2 "parameter" pw -d
expect_error 2 "USER and PASSWORD" unpw alice

# Random limits are unsigned 32-bit numbers, both of them, and draws print unsigned.
expect_error 2 "0 to 4294967295" random -5 5
expect_error 2 "0 to 4294967295" random 1 -1
expect_error 2 "0 to 4294967295" random 0 4294967296
expect_error 2 "UPPER must exceed LOWER" random 5 5
expect_error 2 "both LOWER and UPPER" random 5
expect $'0\n0\n0' random --count 3 0 1
draws=$(qel random --count 50 4294967290 4294967295)
[ "$(grep -cxE '429496729[0-4]' <<<"$draws")" = 50 ] || fail "random near 2^32: $draws"
draws=$(qel random --count 50)
[ "$(grep -cxE '[0-9]+' <<<"$draws")" = 50 ] || fail "random without limits: $draws"

# Counts: refused beyond the limit, streamed below it.
expect_error 2 "--count takes 0 to 1000000000" random --count 2000000000
expect_error 2 "--count takes 1 to 1000000000" uuid --count 2000000000
expect_error 2 "Invalid value" uuid --count 99999999999
expect_error 2 "--count takes 1 to" uuid --count 0
[ "$(qel uuid --count 10000 | sort -u | wc -l)" = 10000 ] || fail "uuid --count 10000"

# Output that cannot be written fails the command, with the reason.
for args in "md5 abc" "--help" "uuid --count 3" "md5 --help"; do
  rc=0; qel $args >/dev/full 2>"$tmp/err" || rc=$?
  [ "$rc" = 1 ] && grep -q "cannot write the output: No space left on device" "$tmp/err" \
    || fail "qel $args >/dev/full: exit code $rc: $(cat "$tmp/err")"
done
rc=0; qel md5 abc >&- 2>"$tmp/err" || rc=$?
[ "$rc" = 1 ] || fail "md5 abc with standard output closed: exit code $rc: $(cat "$tmp/err")"
start=$(date +%s)
set +o pipefail
qel uuid --count 1000000000 2>"$tmp/err" | head -1 >/dev/null
rc=${PIPESTATUS[0]}
set -o pipefail
# The reader has gone: stop at once, quietly, with the status of a tool SIGPIPE ended.
[ "$rc" = 141 ] || fail "uuid into a closed pipe: exit code $rc"
[ $(( $(date +%s) - start )) -lt 30 ] || fail "uuid into a closed pipe did not stop"
[ ! -s "$tmp/err" ] || fail "uuid into a closed pipe: $(cat "$tmp/err")"

# run: options end at the program; what follows reaches it unchanged.
out=$(qel run /bin/echo -- --timeout x @y)
grep -qx -- "-- --timeout x @y" <<<"$out" || fail "run /bin/echo -- --timeout x @y: $out"
echo "cli checks: OK"
