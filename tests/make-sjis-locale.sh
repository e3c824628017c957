#!/usr/bin/env bash
# Compiles a Shift-JIS locale (ja_JP.SJIS) into the folder given, so that the
# double-byte path of the multibyte services can be tested on a machine that
# has only UTF-8 locales installed. Run the tests with LOCPATH=<folder>.
set -eu
out=$1
mkdir -p "$out"
[ -d "$out/ja_JP.SJIS" ] && exit 0
# localedef warns that SHIFT_JIS is not ASCII-compatible; the locale works.
localedef -c -f SHIFT_JIS -i ja_JP "$out/ja_JP.SJIS" >/dev/null 2>&1 || true
[ -d "$out/ja_JP.SJIS" ] || echo "no Shift-JIS locale could be made; its tests will be skipped"
