#!/usr/bin/env bash
# Checks the dynamic symbol table of libqelNative: every JNI entry point listed
# in jni-entry-points.txt is exported, and nothing is exported beyond the JNI
# entry points and the foundation classes allowed by exported-api.regex.
set -euo pipefail
lib=$1
here=$(cd "$(dirname "$0")" && pwd)
syms=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWVDdBbRr]$/ {print $3}' | sort -u)
rc=0
while read -r want; do
  [ -z "$want" ] || [[ $want == \#* ]] && continue
  grep -qx "$want" <<<"$syms" || { echo "missing JNI entry point: $want"; rc=1; }
done <"$here/jni-entry-points.txt"
allowed=$(grep -v '^#' "$here/exported-api.regex" | paste -sd'|')
extra=$(grep -vE "^(Java_com_corvane_core_(util_jni|zkid)_[A-Za-z]+_[A-Za-z_0-9]+|$allowed)$" <<<"$syms" || true)
if [ -n "$extra" ]; then
  echo "unexpected exported symbols:"
  echo "$extra"
  rc=1
fi
grep -qE '^JNI_On(Load|Unload)$' <<<"$syms" && { echo "JNI_OnLoad/OnUnload must not be exported"; rc=1; }
[ $rc -eq 0 ] && echo "exported symbols: OK ($(wc -l <<<"$syms") symbols)"
exit $rc
