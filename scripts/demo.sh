#!/usr/bin/env bash
# Sets up, builds and runs the tour of every service through the JVM.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/build.sh >/dev/null
exec bin/qel demo
