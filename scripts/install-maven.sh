#!/usr/bin/env bash
# Installs the jar as the Maven artifact com.corvane:qelnative:<version> (jar,
# POM, sources and javadoc jars) into a local Maven repository, by default the
# user's ~/.m2/repository, from a build tree (default build/).
#
#   scripts/install-maven.sh [--repo DIR] [BUILD_DIR]
set -euo pipefail
repo=${HOME}/.m2/repository
if [ "${1:-}" = --repo ]; then
  repo=$2
  shift 2
fi
build=${1:-$(dirname "${BASH_SOURCE[0]}")/../build}
pom=$build/qel.pom
for f in "$pom" "$build/qel.jar" "$build/qel-sources.jar" "$build/qel-javadoc.jar"; do
  [ -f "$f" ] || { echo "install-maven: $f is missing (build first: bash scripts/build.sh)" >&2; exit 1; }
done
# The version is the POM's own (the first <version> is the project's).
version=$(awk -F'[<>]' '/^  <version>/ {print $3; exit}' "$pom")
[ -n "$version" ] || { echo "install-maven: no version in $pom" >&2; exit 1; }
dir=$repo/com/corvane/qelnative/$version
mkdir -p "$dir"
name=qelnative-$version
install -m 644 "$build/qel.jar" "$dir/$name.jar"
install -m 644 "$pom" "$dir/$name.pom"
install -m 644 "$build/qel-sources.jar" "$dir/$name-sources.jar"
install -m 644 "$build/qel-javadoc.jar" "$dir/$name-javadoc.jar"
echo "installed com.corvane:qelnative:$version into $repo"
