#!/usr/bin/env bash
# `cmake --install BUILD --prefix P` puts the command, stripped, its picture module beside it
# (which the installed command finds and draws with), and its manual page under P.
set -euo pipefail
build=$1
sample=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/parzello" --version | grep -q '^parzello [0-9]'
for file in parzello parzello-picture.so; do
  if readelf -S "$prefix/bin/$file" | grep -q '\.debug_'; then
    echo "install_test: $prefix/bin/$file still has debugging sections" >&2
    exit 1
  fi
done
"$prefix/bin/parzello" draw "$sample" -o "$prefix/drawn.png" >/dev/null
grep -q '^\.TH PARZELLO 1' "$prefix/share/man/man1/parzello.1"
