#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (when missing), then configures
# and builds everything into build/ (not with --packages-only). Safe to run again: it only does
# what is still to do.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/packages.sh

install_missing setup cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  libboost-dev libcli11-dev python3-ezdxf python3-shapely time \
  qt6-base-dev qt6-svg-dev fonts-dejavu-core poppler-utils clang-16 libclang-rt-16-dev

[[ "${1:-}" == "--packages-only" ]] && exit 0
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
