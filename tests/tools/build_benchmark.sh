#!/usr/bin/env bash
# Build all from the shell on the generated error-free program: compile, then
# assemble; prints the median of five runs of each (not a test).
#   build_benchmark.sh <build folder> [lines] [device]
set -euo pipefail
build=$(cd "$1" && pwd); lines=${2:-5000}; device=${3:-18F452}
data=$(cd "$(dirname "$0")/../../data" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
"$build/tests/tools/compile_benchmark" --write "$work/bench.MPT" "$lines"
median() { sort -n | sed -n 3p; }
ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N); echo $(((t1 - t0) / 1000000)); }
compile=$(for _ in 1 2 3 4 5; do ms "$build/tests/tools/compile_project" --data "$data" --device "$device" \
  --osc 4000000 "$work/bench.MPT"; done | median)
assemble=$(cd "$work" && for _ in 1 2 3 4 5; do ms "$build/halvoren/halvoren" /q bench.ASM; done | median)
grep -q "^Errors   :     0" "$work/bench.LST" || { echo "the program did not assemble cleanly" >&2; exit 1; }
echo "$lines lines on $device: compile $compile ms, assemble $assemble ms, build all $((compile + assemble)) ms"
