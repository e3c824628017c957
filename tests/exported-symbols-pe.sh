#!/usr/bin/env bash
# The export table of the Windows qelNative.dll, read with the target's
# objdump: every JNI entry point listed in jni-entry-points.txt is exported
# under its plain name (32-bit __stdcall names undecorated, as the JVM looks
# them up), nothing is exported beyond the JNI entry points and the
# foundation classes allowed by exported-api.regex, and the DLL imports only
# system DLLs (fully static: no libstdc++, libgcc or libwinpthread beside it).
# Usage: exported-symbols-pe.sh OBJDUMP qelNative.dll
set -euo pipefail
objdump=$1
lib=$2
here=$(cd "$(dirname "$0")" && pwd)
dump=$("$objdump" -p "$lib")
# The name pointer table: "[ordinal] name" lines after its heading.
syms=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF==0 {on=0} on {print $NF}' \
  <<<"$dump" | sort -u)
rc=0
[ -n "$syms" ] || { echo "no export table in $lib"; exit 1; }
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
grep -qE '^JNI_On(Load|Unload)' <<<"$syms" && { echo "JNI_OnLoad/OnUnload must not be exported"; rc=1; }
imports=$(awk '/DLL Name:/ {print $3}' <<<"$dump" | sort -uf)
foreign=$(grep -viE '^(kernel32|advapi32|bcrypt|msvcrt|userenv|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' \
  <<<"$imports" || true)
if [ -n "$foreign" ]; then
  echo "imports DLLs that are not part of Windows:"
  echo "$foreign"
  rc=1
fi
[ $rc -eq 0 ] && echo "exported symbols: OK ($(wc -l <<<"$syms") symbols; imports $(paste -sd' ' <<<"$imports"))"
exit $rc
