#!/usr/bin/env bash
# Cross-builds the Windows add-in, ZAV_Parzello_17_00.dll, for 32-bit x86 (the host program is a
# 32-bit process and an in-process server must match it) and for x86-64, together with the Wine
# test client. Installs the mingw-w64 toolchain when missing. Safe to run again.
# Usage: scripts/windows_build.sh [win32|win64]...   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/packages.sh

install_missing windows_build --no-install-recommends cmake ninja-build g++-mingw-w64-i686-win32 \
  g++-mingw-w64-x86-64-win32 mingw-w64-tools libwine-dev googletest

targets=("$@")
((${#targets[@]})) || targets=(win32 win64)
for t in "${targets[@]}"; do
  case "$t" in
    win32) toolchain=cmake/mingw-i686.cmake ;;
    win64) toolchain=cmake/mingw-x86_64.cmake ;;
    *) echo "windows_build: unknown target $t (win32 or win64)" >&2; exit 2 ;;
  esac
  cmake -S . -B "build-$t" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
  cmake --build "build-$t" -j "$(nproc)"
  echo "windows_build: build-$t/windows/ZAV_Parzello_17_00.dll"
done
