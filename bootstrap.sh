#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the suite needs to build, test and
# take screenshots. Quick when everything is already there.
#   --fuzz     also installs what the fuzz targets need: clang with its libFuzzer
#              and sanitizer runtimes, and llvm-symbolizer for readable reports.
#   --package  also installs the checkers of the Debian package, its
#              desktop entries and its metainfo (lintian, desktop-file-utils,
#              appstream).
#   --windows  also installs the Windows cross build and its test run: Debian's
#              mingw-w64 x86_64 compiler (posix threads) and wine64; GoogleTest
#              comes from the googletest source package already listed.
set -euo pipefail

packages=(cmake ninja-build g++ lld pkg-config qt6-base-dev libgl-dev googletest libgtest-dev help2man
          libbenchmark-dev libsqlite3-dev xvfb xauth fonts-dejavu-core zsh)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang-14 libclang-rt-14-dev llvm-14) ;;
    --package) packages+=(lintian desktop-file-utils appstream dpkg-dev fakeroot file) ;;
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine64) ;;
    *) echo "usage: bash bootstrap.sh [--fuzz] [--package] [--windows]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
