#!/usr/bin/env bash
# Sets up, builds and runs every test: the C++ tests, the Java tests under
# -Xcheck:jni and the command-line checks.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/build.sh
# As root: the PAM service and the account the logon tests start programs as.
bash tests/setup-logon-user.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
