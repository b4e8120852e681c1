#!/usr/bin/env bash
# Set-up, build and every test: the one command for a fresh machine and for CI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
# The same tests, and each fuzz target once over its corpus, built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer: any report fails the test it comes from.
bash scripts/sanitizer_build.sh
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-san --output-on-failure -j "$(nproc)"
# The Windows add-in: both DLLs cross-built with mingw-w64, their suite run under Wine.
bash scripts/windows_test.sh
