#!/usr/bin/env bash
# Fuzzes one target for as long as asked: scripts/fuzz.sh TARGET SECONDS [WORK_FOLDER]
# TARGET is a name of fuzz/<TARGET>_fuzz.cpp (dxf_document, lisp, ...). The libFuzzer build
# (clang, sanitizers) goes to build-san/ as the test command makes it. The inputs the run finds
# grow a work folder outside git (build-san/fuzz-work/TARGET unless given), started from the
# target's corpus; an input that fails is written into fuzz/corpus/TARGET/, where the test
# command replays it from then on. The last lines of the output are libFuzzer's figures.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# < 2)); then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [WORK_FOLDER]" >&2
  echo "targets: $(cd fuzz && ls -- *_fuzz.cpp | sed 's/_fuzz.cpp//' | tr '\n' ' ')" >&2
  exit 2
fi
target=$1
seconds=$2
work=${3:-build-san/fuzz-work/$target}
if [[ ! -f fuzz/${target}_fuzz.cpp ]]; then
  echo "fuzz.sh: no fuzz target \"$target\" (fuzz/${target}_fuzz.cpp)" >&2
  exit 2
fi
bash scripts/sanitizer_build.sh
mkdir -p "$work"
exec build-san/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=fuzz/corpus/"$target"/ "$work" fuzz/corpus/"$target"
