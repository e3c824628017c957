#!/usr/bin/env bash
# Builds and runs every benchmark, C++ and Java, and prints one table: each
# goal next to the ratio measured for it. Figures, not a test: a missed goal
# is marked, not fatal. The script fails when a benchmark fails, reports an
# error, or a goal row finds no figure (so a renamed benchmark cannot rot it).
#
# Usage: scripts/bench.sh [--short | MIN_TIME_SECONDS]
#   --short  a few seconds per binary (CI); the default is 0.2 s per C++
#            benchmark and full rounds on the Java side.
#
# Adding a row:
#  1. Produce a figure (nanoseconds). Every C++ benchmark in bench/ is one
#     already, keyed "<binary without qel_bench_>/<benchmark name>", e.g.
#     "md5/BM_QelMd5/1024". The Java bench records one with
#     Figures.put("java/<name>", ns) (bench/java/.../Figures.java). A figure
#     measured here in the shell: `figure KEY NS` (after the runs below).
#  2. Add one line to GOALS:  label | ours key | peer key | goal [| scale]
#     goal "<= X": ours / (peer x scale) is at most X (a time ratio);
#     goal ">= X": (peer x scale) / ours is at least X ("X times as fast");
#     goal "-": a comparison without a goal. An empty peer key compares
#     ours itself, in ns, with the goal.
#     A '*' in the ours key (and, optionally, the peer key) stands for any
#     text: the row shows the worst match and names it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

GOALS='
checksum("abc") vs MessageDigest + hex | java/qel_checksum/3B | java/jdk_md5_hex/3B | <= 1.2
checksum(byte[]) vs MessageDigest.digest, 1 MiB | java/qel_checksum_bytes/1MiB | java/jdk_md5_bytes/1MiB | -
ZKID.getOne() vs UUID.randomUUID().toString() | java/zkid_getOne | java/jdk_uuid_toString | >= 2.0
rVal() vs Random.nextInt(bound) | java/qel_rVal/1_thread | java/jdk_random_nextInt/1_thread | <= 2.5
rVal() 8 threads: time per draw vs 1 thread | java/qel_rVal/8_threads | java/qel_rVal/1_thread | <= 2.0
MString walk / char count, C, ASCII 1 MiB | mstring/BM_MString_*/C/ascii/1048576/manual_time | mstring/BM_CountChars/ascii/1048576/manual_time | <= 2
MString walk / char count, C, 3-byte 1 MiB | mstring/BM_MString_*/C/3byte/1048576/manual_time | mstring/BM_CountChars/3byte/1048576/manual_time | <= 2
MString walk / char count, UTF-8, ASCII 1 MiB | mstring/BM_MString_*/UTF-8/ascii/1048576/manual_time | mstring/BM_CountChars/ascii/1048576/manual_time | <= 2
MString walk / char count, UTF-8, 3-byte 1 MiB | mstring/BM_MString_*/UTF-8/3byte/1048576/manual_time | mstring/BM_CountChars/3byte/1048576/manual_time | <= 2
MString walk / vectorised count, UTF-8, 3-byte | mstring/BM_MString_*/UTF-8/3byte/1048576/manual_time | mstring/BM_CountCharsVectorised/3byte/1048576/manual_time | -
MString per byte, 1 MiB vs 1 KiB | mstring/BM_MString_*/1048576/manual_time | mstring/BM_MString_*/1024/manual_time | <= 2
runProcess(/bin/true) vs posix_spawn | process/BM_ProcessMgtRunTrue/* | process/BM_PosixSpawnTrue/* | <= 1.2
runProcess vs ProcessBuilder (Java) | java/qel_runProcess | java/jdk_processBuilder | -
start()+waitFor() piped vs ProcessBuilder | java/qel_start_piped | java/jdk_start_piped | <= 0.6
trace point while the trace is off | diagnostics/BM_DisabledTracePoint | | <= 2
new NativeProcessMgt() + close() | java/qel_processMgt_open | | <= 50000
ProcessMgt made and destroyed (C++) | process/BM_ProcessMgtOpen | | <= 50000
message table open, 100 000 keys vs 10 keys | diagnostics/BM_MessageTextOpen/100000 | diagnostics/BM_MessageTextOpen/10 | <= 1.5
message table open vs parse, 100 000 keys | diagnostics/BM_MessageTextOpen/100000 | diagnostics/BM_StringMapParse/100000 | -
XML error report after 100 000 others | diagnostics/BM_XmlReport/100000 | | <= 20000
XML report after 100 000 vs after 1 000 | diagnostics/BM_XmlReport/100000 | diagnostics/BM_XmlReport/1000 | <= 1.5
qel md5 abc start-up vs a Java hello world | shell/qel_md5_abc | shell/java_hello | <= 2.5
MD5 vs OpenSSL, 1 MiB | md5/BM_QelMd5/1048576 | md5/BM_OpenSslMd5/1048576 | -
MHashTable insert vs std::unordered_map | hashtable/BM_QelInsert | hashtable/BM_StdInsert | -
MHashTable item vs std::unordered_map | hashtable/BM_QelItem | hashtable/BM_StdItem | -
MHashTable delete vs std::unordered_map | hashtable/BM_QelDelete | hashtable/BM_StdDelete | -
'

short=
min_time=0.2
case "${1:-}" in
  --short) short=1 min_time=0.01 ;;
  '') ;;
  *) min_time=$1 ;;
esac

bash scripts/setup.sh
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_BENCH=ON \
      -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_JAVA=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# The message files of this checkout, so nothing reports a missing one.
export ZKHome=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
figures=$work/figures  # "key nanoseconds" lines
log=$build/bench.log   # everything the benchmarks printed
: >"$figures"
: >"$log"
failed=0

figure() { printf '%s %s\n' "$1" "$2" >>"$figures"; }

for exe in "$build"/bench/qel_bench_*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  bin=$(basename "$exe" | sed 's/^qel_bench_//')
  echo "running $bin" >&2
  if ! "$exe" --benchmark_min_time="$min_time" --benchmark_out="$work/$bin.json" \
       --benchmark_out_format=json >>"$log" 2>&1; then
    echo "bench: qel_bench_$bin failed (see $log)" >&2
    failed=1
    continue
  fi
  jq -r --arg bin "$bin" '
    .benchmarks[] | select(.run_type == "iteration") |
    if .error_occurred then "ERROR \($bin)/\(.name): \(.error_message)"
    else "\($bin)/\(.name) \(.real_time * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[.time_unit])"
    end' "$work/$bin.json" >>"$figures"
done

echo "running java" >&2
if ! QEL_BENCH_FIGURES="$work/java" QEL_BENCH_SHORT="$short" \
     cmake --build "$build" --target qel_bench_java_run >>"$log" 2>&1; then
  echo "bench: the Java benchmarks failed (see $log)" >&2
  failed=1
fi
[ -f "$work/java" ] && cat "$work/java" >>"$figures"

# Figures measured here in the shell go below, with `figure KEY NS`.

# Start-up of the installed tool: `qel md5 abc` (with the class-data-sharing archive the
# package makes at installation) against a Java program that prints one line, on the same
# java, in pairs run one after the other; the median of each.
echo "running start-up pairs" >&2
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir -p "$prefix/var/cache/qelnative" "$work/hello"
QEL_MAKE_ARCHIVE=1 "$prefix/bin/qel" md5 abc >/dev/null 2>&1 || true
printf 'public class Hello { public static void main(String[] a) { System.out.println("hello"); } }\n' \
  >"$work/hello/Hello.java"
javac -d "$work/hello" "$work/hello/Hello.java"
elapsed() {  # elapsed COMMAND...: its wall time in ns
  local t0; t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  echo $(( $(date +%s%N) - t0 ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
pairs=$([ -n "$short" ] && echo 5 || echo 15)
: >"$work/qel.ns"; : >"$work/hello.ns"
for _ in $(seq "$pairs"); do
  elapsed java -cp "$work/hello" Hello >>"$work/hello.ns"
  elapsed "$prefix/bin/qel" md5 abc >>"$work/qel.ns"
done
figure shell/java_hello "$(median <"$work/hello.ns")"
figure shell/qel_md5_abc "$(median <"$work/qel.ns")"

if grep '^ERROR ' "$figures" >&2; then
  failed=1
fi
cp "$figures" "$build/figures.txt"

echo
awk -F'|' -v figs="$figures" '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  function starAt(key, pat,   i, pre, post) {  # the text a "*" in pat stands for, or "\001"
    i = index(pat, "*")
    if (i == 0) return key == pat ? "" : "\001"
    pre = substr(pat, 1, i - 1); post = substr(pat, i + 1)
    if (length(key) < length(pre) + length(post)) return "\001"
    if (substr(key, 1, length(pre)) != pre) return "\001"
    if (substr(key, length(key) - length(post) + 1) != post) return "\001"
    return substr(key, length(pre) + 1, length(key) - length(pre) - length(post))
  }
  BEGIN {
    while ((getline line < figs) > 0) {
      if (line ~ /^ERROR /) continue
      split(line, f, " "); fig[f[1]] = f[2] + 0
    }
    printf "%-48s %12s %12s %8s %8s  %s\n", "goal", "ours (ns)", "peer (ns)", "ratio", "goal", "verdict"
  }
  NF >= 4 {
    label = trim($1); ours = trim($2); peer = trim($3); goal = trim($4)
    scale = NF >= 5 ? trim($5) + 0 : 1
    split(goal, g, " "); op = g[1]; limit = g[2] + 0
    worst = ""; found = 0
    for (key in fig) {
      star = starAt(key, ours)
      if (star == "\001") continue
      pkey = peer; sub(/\*/, star, pkey)
      if (fig[key] <= 0 || (peer != "" && (!(pkey in fig) || fig[pkey] <= 0))) continue
      p = peer == "" ? 1 : fig[pkey] * scale
      r = op == ">=" ? p / fig[key] : fig[key] / p
      if (!found || (op == ">=" ? r < ratio : r > ratio)) {
        found = 1; ratio = r; worst = star; o = fig[key]; pv = peer == "" ? "-" : fig[pkey]
      }
    }
    if (!found) {
      printf "%-48s %12s %12s %8s %8s  %s\n", label, "-", "-", "-", goal, "NO FIGURE"
      missing++
      next
    }
    verdict = op == "-" ? "" : (op == "<=" ? ratio <= limit : ratio >= limit) ? "met" : "MISSED"
    if (verdict == "MISSED") missed++
    printf "%-48s %12.1f %12s %8s %8s  %s%s\n", label, o,
           pv == "-" ? "-" : sprintf("%.1f", pv), peer == "" ? "-" : sprintf("%.2f", ratio),
           goal == "-" ? "" : goal, verdict, worst == "" ? "" : "  (worst: " worst ")"
  }
  END {
    printf "\n%d goal(s) missed, %d without figures; every figure: '"$build"'/figures.txt\n",
           missed, missing
    exit missing > 0 ? 3 : 0
  }' <<<"$GOALS" || failed=1

exit "$failed"
