#!/usr/bin/env bash
# The index benchmarks' build, memory and typing measurements under Wine:
# builds the win64 console program qxtypingbench (bench/wine/wine_typing.cpp)
# and runs it for each item count. Not part of the test run.
#
#   bench/wine_typing.sh [N ...]        (default: 100000)
#
# Environment: WINEPREFIX (default build/wineprefix), DISPLAY_NUM (default 72;
# an Xvfb is started on it when none answers there), CPU (default 1; the one
# processor the program runs on).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$ROOT/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEARCH=win64
DISPLAY_NUM=${DISPLAY_NUM:-72}
export DISPLAY=:$DISPLAY_NUM
CPU=${CPU:-1}
COUNTS=("$@")
[ ${#COUNTS[@]} -eq 0 ] && COUNTS=(100000)

[ -d "$ROOT/build/win64" ] || { echo "no build/win64: build the win64 preset first" >&2; exit 1; }
cmake --build "$ROOT/build/win64" --target qxtypingbench >/dev/null

XVFB_PID=""
trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  sleep 1
fi

for n in "${COUNTS[@]}"; do
  echo "== $n items"
  taskset -c "$CPU" wine "$ROOT/build/win64/qxtypingbench.exe" "$n"
done
