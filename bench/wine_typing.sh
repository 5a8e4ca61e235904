#!/usr/bin/env bash
# The index benchmarks' build, memory and typing measurements under Wine:
# builds the win64 console program qxtypingbench (bench/wine/wine_typing.cpp)
# and runs it for each item count. Not part of the test run.
#
#   bench/wine_typing.sh [N ...]        (default: 100000)
#
# Wine runs in the project's prefix (scripts/common.sh) on an Xvfb display of
# its own. Environment: CPU (default 1), the one processor the program runs on.
set -euo pipefail

source "$(dirname "$0")/../scripts/common.sh"
CPU=${CPU:-1}
COUNTS=("$@")
[ ${#COUNTS[@]} -eq 0 ] && COUNTS=(100000)

[ -d "$QX_ROOT/build/win64" ] || { echo "no build/win64: build the win64 preset first" >&2; exit 1; }
cmake --build "$QX_ROOT/build/win64" --target qxtypingbench >/dev/null

trap '[ -n "${QX_XVFB_PID:-}" ] && kill "$QX_XVFB_PID" 2>/dev/null || true' EXIT
qx_start_xvfb

for n in "${COUNTS[@]}"; do
  echo "== $n items"
  taskset -c "$CPU" wine "$QX_ROOT/build/win64/qxtypingbench.exe" "$n"
done
