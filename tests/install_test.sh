#!/usr/bin/env bash
# `cmake --install BUILD --prefix P` puts the command, stripped, and its manual page under P.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/parzello" --version | grep -q '^parzello [0-9]'
if readelf -S "$prefix/bin/parzello" | grep -q '\.debug_'; then
  echo "install_test: $prefix/bin/parzello still has debugging sections" >&2
  exit 1
fi
grep -q '^\.TH PARZELLO 1' "$prefix/share/man/man1/parzello.1"
