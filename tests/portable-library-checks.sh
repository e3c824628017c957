#!/usr/bin/env bash
# The Linux library as the jar carries it loads on every maintained glibc
# system: no GLIBC_ symbol version above 2.17, nothing NEEDED beyond the C
# library's own files, stripped, with a debug link to the debug information
# kept beside the build. The library C++ programs link has its SONAME.
# Usage: portable-library-checks.sh BUILT_LIBRARY DEBUG_FILE JAR JAR_TOOL
set -euo pipefail
built=$1
debug=$2
jar=$(readlink -f "$3")
jartool=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rc=0
fail() { echo "FAIL: $*"; rc=1; }

entry=$("$jartool" tf "$jar" | awk '/^com\/corvane\/core\/util\/jni\/native\/linux-[^\/]+\/libqelNative\.so$/ && !e {e = $0} END {print e}')
[ -n "$entry" ] || { echo "FAIL: $jar carries no Linux library"; exit 1; }
(cd "$tmp" && "$jartool" xf "$jar" "$entry")
lib=$tmp/$entry

newest=$(objdump -T "$lib" | grep -o 'GLIBC_[0-9][0-9.]*' | sort -uV | tail -1)
too_new=$(objdump -T "$lib" | awk '{for (i = 1; i <= NF; i++) if ($i ~ /^\(?GLIBC_/) print $i, $NF}' |
  tr -d '()' | awk '{split(substr($1, 7), v, "."); if (v[1] > 2 || (v[1] == 2 && v[2] > 17)) print}')
[ -z "$too_new" ] || fail "symbols newer than GLIBC_2.17:"$'\n'"$too_new"
other_versions=$(objdump -T "$lib" | grep -oE '\((LIB|GLIBCXX|CXXABI|GCC)[A-Z_]*[0-9.]*\)' | sort -u || true)
[ -z "$other_versions" ] || fail "versions of libraries other than glibc: $other_versions"

needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
extra=$(grep -vxE 'libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|ld-linux-x86-64\.so\.2' <<<"$needed" || true)
[ -z "$extra" ] || fail "NEEDED beyond the C library: $extra"

sections=$(readelf -SW "$lib")
grep -qE '\.debug_info|\.symtab' <<<"$sections" && fail "the jar's library is not stripped"
grep -q '\.gnu_debuglink' <<<"$sections" || fail "the jar's library has no debug link"
# Whole outputs into variables: a reader leaving early (grep -q, head) would
# fail the pipeline under pipefail.
debug_sections=$(readelf -SW "$debug")
grep -q '\.debug_info' <<<"$debug_sections" || fail "$debug holds no debug information"
link=$(readelf --string-dump=.gnu_debuglink "$lib" | sed -n 's/^ *\[ *0\] *//p')
[ "$link" = "$(basename "$debug")" ] || fail "the debug link names '$link', not $(basename "$debug")"

soname=$(readelf -d "$built" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libqelNative.so.0 ] || fail "SONAME is '$soname', not libqelNative.so.0"

[ $rc -eq 0 ] && echo "portable library: OK (newest $newest; NEEDED $(tr '\n' ' ' <<<"$needed"); $(stat -c %s "$lib") bytes)"
exit $rc
