#!/usr/bin/env bash
# Starts or stops the persistent wineserver of a wine prefix for a test run.
# Usage: wine-server.sh start|stop PREFIX WINE WINESERVER
#
# start: a server that stays (wineserver -p) with its standard streams
# closed, so that no test's output pipe is held open by it; then the prefix
# is made or brought up (the first start takes several seconds; its notes
# go to a log).
set -euo pipefail
action=$1
export WINEPREFIX=$2
wine=$3
server=$4
export WINEDEBUG=fixme-all
case $action in
  start)
    mkdir -p "$WINEPREFIX"
    # (It declines when a server already runs for the prefix: that one serves.)
    "$server" -p </dev/null >/dev/null 2>&1 || true
    # Also brings up the prefix's own processes (services, explorer), which
    # would otherwise start with the first test and hold its output open.
    if ! "$wine" wineboot --init </dev/null >"$WINEPREFIX.log" 2>&1; then
      cat "$WINEPREFIX.log"
      exit 1
    fi
    echo "wineserver running for $WINEPREFIX"
    ;;
  stop)
    "$server" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop PREFIX WINE WINESERVER" >&2
    exit 2
    ;;
esac
