#!/usr/bin/env bash
# Configures and builds the second build tree, build-san/: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report ends the program with a failure) and the fuzz targets
# as libFuzzer programs. The tests and the fuzz corpora run from there too (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
  -DZAV_SANITIZE=ON -DZAV_FUZZ=ON >/dev/null
cmake --build build-san -j "${ZAV_JOBS:-$(nproc)}"
