#!/usr/bin/env bash
# Runs qel.jar where its oldest users are: a Debian 11 system (glibc 2.31,
# Java 11, the jar's release level), built with debootstrap from the Debian
# mirror this machine's apt sources name, and entered with chroot. A small
# program calls every class once through `java -cp qel.jar`.
#
#   scripts/debian11-check.sh [BUILD_DIR]      (as root; default build/)
#
# The root file system is kept in BUILD_DIR/debian11-root for the next run
# (nothing is cached outside the build tree); delete it to start afresh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
jar=$build/qel.jar
[ -f "$jar" ] || { echo "debian11-check: $jar is missing (build first)" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "debian11-check: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "debian11-check: debootstrap is missing (scripts/setup.sh)" >&2; exit 1; }

# The mirror of the system's own Debian suites (not the security archive).
mirror=$(
  { cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
    awk '/^URIs:/ {uri = $2} /^Suites:/ && uri != "" && $0 !~ /security/ {print uri; exit}'
)
if [ -z "$mirror" ]; then
  mirror=$({ cat /etc/apt/sources.list 2>/dev/null || true; } |
    awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}')
fi
[ -n "$mirror" ] || { echo "debian11-check: no Debian mirror in the apt sources" >&2; exit 1; }

root=$build/debian11-root
if [ ! -e "$root/.qel-ready" ]; then
  echo "debian11-check: debootstrap bullseye from $mirror into $root"
  rm -rf "$root"
  debootstrap --variant=minbase --include=openjdk-11-jre-headless bullseye "$root" "$mirror" \
    >"$build/debian11-debootstrap.log" 2>&1 ||
    { tail -30 "$build/debian11-debootstrap.log"; exit 1; }
  # The downloaded packages are not needed again.
  rm -f "$root"/var/cache/apt/archives/*.deb
  touch "$root/.qel-ready"
fi

# The program, compiled here for Java 11, and the jar, inside the root.
work=$root/qel-check
rm -rf "$work"
mkdir -p "$work/classes"
cp "$jar" "$work/qel.jar"
javac --release 11 -d "$work/classes" -cp "$jar" \
  "$here/tests/maven-consumer/src/main/java/consumer/Smoke.java"

# PAM is hidden for the run, as in a slim container without it: the library
# still loads, and only a logon fails, naming the reason.
pam=$(cd "$root" && ls lib/x86_64-linux-gnu/libpam.so.0 usr/lib/x86_64-linux-gnu/libpam.so.0 2>/dev/null | head -1)
mounted=
cleanup() {
  [ -z "$mounted" ] || umount "$root/proc"
  [ -z "$pam" ] || [ ! -e "$root/$pam.hidden" ] || mv "$root/$pam.hidden" "$root/$pam"
  rm -rf "$work"
}
trap cleanup EXIT
mount -t proc proc "$root/proc"
mounted=1
[ -z "$pam" ] || mv "$root/$pam" "$root/$pam.hidden"
echo "debian11-check: $(chroot "$root" sh -c '. /etc/os-release; echo "$PRETTY_NAME"'), $(chroot "$root" ldd --version | head -1)"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/tmp LC_ALL=C.UTF-8 QEL_SMOKE=smoke \
  java -Xcheck:jni -cp /qel-check/qel.jar:/qel-check/classes consumer.Smoke --logon-without-pam |
  tee "$build/debian11-run.log"
grep -q "PAM cannot be loaded: libpam.so.0" "$build/debian11-run.log" ||
  { echo "debian11-check: the failed logon does not name the missing libpam.so.0" >&2; exit 1; }
echo "debian11-check: OK"
