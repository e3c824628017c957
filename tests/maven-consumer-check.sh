#!/usr/bin/env bash
# A Maven project that declares com.corvane:qelnative compiles, packages and
# runs with it, offline: the artifact comes from the repository that
# `cmake --install` lays out under share/maven-repo, Maven's plugins from
# Debian's /usr/share/maven-repo (the only mirror). scripts/install-maven.sh
# lays out the same files.
# Usage: maven-consumer-check.sh CMAKE BUILD_DIR JAVA
set -euo pipefail
cmake=$1
build=$(cd "$2" && pwd)
java=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$build/maven-consumer-test
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$scratch/prefix" >/dev/null
repo=$scratch/prefix/share/maven-repo
version=$(awk -F'[<>]' '/^  <version>/ {print $3; exit}' "$build/qel.pom")
dir=com/corvane/qelnative/$version
for f in "$version.jar" "$version.pom" "$version-sources.jar" "$version-javadoc.jar"; do
  [ -f "$repo/$dir/qelnative-$f" ] || fail "cmake --install left out $dir/qelnative-$f"
done
bash "$here/../scripts/install-maven.sh" --repo "$scratch/m2" "$build" >/dev/null
diff -r "$repo/com" "$scratch/m2/com" || fail "install-maven.sh and cmake --install differ"

cp -r "$here/maven-consumer/src" "$here/maven-consumer/settings.xml" "$scratch/"
sed "s/@VERSION@/$version/" "$here/maven-consumer/pom.xml.in" >"$scratch/pom.xml"
# The installed repository is the local one: the dependency is found there,
# and the plugins are copied into it from the mirror.
(cd "$scratch" && mvn -B -q -s settings.xml -Dmaven.repo.local="$repo" package) ||
  fail "mvn package"
access=()
if "$java" --enable-native-access=ALL-UNNAMED -version >/dev/null 2>&1; then
  access=(--enable-native-access=ALL-UNNAMED)
fi
QEL_SMOKE=smoke "$java" -Xcheck:jni "${access[@]}" \
  -cp "$scratch/target/qel-consumer-1.jar:$repo/$dir/qelnative-$version.jar" consumer.Smoke
echo "maven consumer: OK"
