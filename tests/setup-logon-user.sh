#!/usr/bin/env bash
# Prepares this machine for the logon tests (root only): installs the PAM
# service configuration and creates the account "qeltest" with a known
# password. The tests skip what needs this when it is missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [ "$(id -u)" != 0 ]; then
  echo "setup-logon-user: not root, logon tests will be skipped"
  exit 0
fi
install -m 0644 config/pam.d/qelnative /etc/pam.d/qelnative
if ! id qeltest >/dev/null 2>&1; then
  useradd --create-home --shell /bin/sh qeltest
fi
echo 'qeltest:qel-Test-pw1' | chpasswd
