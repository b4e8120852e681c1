#!/usr/bin/env bash
# Set-up, build and every test: the one command for a fresh machine and for CI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
# The Windows add-in: both DLLs cross-built with mingw-w64, their suite run under Wine.
bash scripts/windows_test.sh
