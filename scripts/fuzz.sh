#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
bash scripts/setup.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQEL_BUILD_FUZZERS=ON -DQEL_BUILD_JAVA=OFF -DQEL_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"
for src in fuzz/*Fuzz.cc; do
  name=$(basename "$src" .cc)
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s =="
  "build-fuzz/fuzz/$name" -max_total_time="$seconds" -max_len=512 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$corpus" 2>&1 | tail -n 12
done
