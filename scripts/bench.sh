#!/usr/bin/env bash
# Builds and runs every benchmark, C++ and Java, and prints one table: our
# figure, the peer's figure and the ratio (ours / peer; below 1 is faster).
# Rows without a peer show our figure alone. Figures, not pass/fail.
#
# Usage: scripts/bench.sh [MIN_TIME_SECONDS]   (per C++ benchmark; default 0.2)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
min_time=${1:-0.2}
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_BENCH=ON \
      -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_JAVA=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# The message files of this checkout, so nothing reports a missing one.
export ZKHome=$PWD
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for exe in "$build"/bench/qel_bench_*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  echo "running $(basename "$exe")" >&2
  "$exe" --benchmark_format=csv --benchmark_min_time="$min_time" 2>/dev/null |
    awk -F, -v bin="$(basename "$exe" | sed 's/^qel_bench_//')" '
      $1 ~ /^"BM_/ && $9 != "true" {
        name = $1; gsub(/"/, "", name)
        scale = ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : ($5 == "s") ? 1e9 : 1
        printf "%s %s %.6g\n", bin, name, $3 * scale
      }' >>"$results"
done

# Ours and the peer's benchmark of the same work: "ours peer" name patterns,
# where the peer's name is ours with the first word swapped.
pairs='
BM_QelMd5/ BM_OpenSslMd5/
BM_QelInsert BM_StdInsert
BM_QelItem BM_StdItem
BM_QelDelete BM_StdDelete
BM_ProcessMgtRunTrue/ BM_PosixSpawnTrue/
'

echo
printf '%-14s %-42s %14s %14s %8s\n' bench benchmark "ours (ns)" "peer (ns)" ratio
awk -v pairs="$pairs" '
  BEGIN {
    n = split(pairs, lines, "\n")
    for (i = 1; i <= n; i++) if (split(lines[i], p, " ") == 2) { ours[p[1]] = p[2]; peerOf[p[2]] = 1 }
  }
  { bin[NR] = $1; name[NR] = $2; t[NR] = $3; byName[$2] = $3 }
  END {
    for (i = 1; i <= NR; i++) {
      peer = ""; isPeer = 0
      for (prefix in ours) if (index(name[i], prefix) == 1) peer = ours[prefix] substr(name[i], length(prefix) + 1)
      for (prefix in peerOf) if (index(name[i], prefix) == 1) isPeer = 1
      if (isPeer) continue
      if (peer != "" && (peer in byName)) {
        printf "%-14s %-42s %14.1f %14.1f %8.2f\n", bin[i], name[i], t[i], byName[peer], t[i] / byName[peer]
      } else {
        printf "%-14s %-42s %14.1f %14s %8s\n", bin[i], name[i], t[i], "-", "-"
      }
    }
  }' "$results"

echo
echo "== Java: the native classes against their JDK peers (one JVM run) =="
cmake --build "$build" --target qel_bench_java_run 2>&1 | grep -v '^\[' || true
