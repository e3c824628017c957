#!/usr/bin/env bash
# Installs what building and testing qelNative needs on Debian 12, by package
# name with apt. Does nothing when everything is present. Run as root.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev  # compilers; clang for the fuzzers
  openjdk-17-jdk-headless junit5                  # JDK and the JUnit 5 console runner
  libpicocli-java                                 # the qel tool's command line (bundled)
  dpkg-dev file                                   # cpack's .deb dependencies (dpkg-shlibdeps)
  lintian man-db                                  # package checks: lintian, man qel
  libgtest-dev libgmock-dev                       # C++ tests
  libbenchmark-dev libssl-dev jq                  # benchmarks (OpenSSL as a peer; jq reads their JSON)
  clang-format clang-tidy
  locales                                         # charmaps for the Shift-JIS locale test
  libxml2-dev                                     # the XML log checked by a real parser
  libpam0g-dev                                    # logon as another account (PAM)
  maven libmaven-compiler-plugin-java libmaven-jar-plugin-java  # the Maven consumer check,
  libmaven-resources-plugin-java libsurefire-java  #   offline with Debian's plugins
  debootstrap                                     # the Debian 11 run of the jar (CI)
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix  # Windows cross builds
  wine64 googletest                               # Windows tests: wine, GoogleTest sources
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Several builds may set up at once: wait for the package lock rather than fail.
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi
