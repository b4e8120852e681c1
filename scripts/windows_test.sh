#!/usr/bin/env bash
# Builds the Windows add-in for 32 and 64 bits and runs its suite under Wine, headless: a private
# Wine prefix in build-wine/, Xvfb on a free display, no window manager (Managed=N), every Wine call
# under a timeout. Installs what it needs (apt-get, only when missing). Prints "N passed, N failed"
# and exits non-zero when a test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO=sudo
packages=(wine wine64 wine32:i386 xvfb x11-apps imagemagick xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "windows_test: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
