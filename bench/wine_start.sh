#!/usr/bin/env bash
# Start-up time under Wine: the launcher's time to its shown and painted window
# against Wine's own notepad, started alternately in one run
# (bench/wine/wine_start.cpp), once with no keywords and once with 10,000. The
# time to the visible window is printed beside it. Not run with the tests.
#
#   bench/wine_start.sh [STARTS]        (default: 10 of each)
#
# With OTHER=path/to/quorelix64.exe (another build, e.g. a copy of the program
# before a change) that build takes its turns beside the launcher and notepad.
#
# Wine runs in the project's prefix (scripts/common.sh) on an Xvfb display of
# its own. Environment: CPU (default: all), the processors Wine may use.
set -euo pipefail

source "$(dirname "$0")/../scripts/common.sh"
STARTS=${1:-10}
build="$QX_ROOT/build/win64"
[ -d "$build" ] || { echo "no build/win64: build the win64 preset first" >&2; exit 1; }
cmake --build "$build" --target quorelix64 qxstartbench >/dev/null

work=$(mktemp -d)
trap '[ -n "${QX_XVFB_PID:-}" ] && kill "$QX_XVFB_PID" 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
qx_start_xvfb
wineserver -p
wine cmd /c exit 2>/dev/null

# folder NAME KEYWORDS: a launcher folder with its program, artwork and settings.
folder() {
  local dir="$work/$1" n=$2
  mkdir -p "$dir"
  cp "$build/quorelix64.exe" "$dir/"
  if [ -n "${OTHER:-}" ]; then cp "$OTHER" "$dir/other.exe"; fi
  cp -r "$build/skins" "$dir/" 2>/dev/null || true
  for f in defaulticon.ico reminder.bmp browseractive.bmp banner.png; do
    [ -f "$build/$f" ] && cp "$build/$f" "$dir/"
  done
  python3 - "$dir/quorelix.ini" "$n" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
parts = ["[Setup]\r\nhide=0\r\n"]
parts += ["[W]\r\nkeywords=keyword%d\r\ncommand=notepad.exe %d.txt\r\n" % (i, i) for i in range(n)]
open(path, "wb").write(b"\xef\xbb\xbf" + "\r\n".join(parts).encode())
PY
}

for n in 0 10000; do
  folder "k$n" "$n"
  echo "== $n keywords, $STARTS starts each"
  ${CPU:+taskset -c "$CPU"} wine "$build/qxstartbench.exe" "$(winepath -w "$work/k$n/quorelix64.exe")" \
    "$(winepath -w "$work/k$n")" "$STARTS" ${OTHER:+"$(winepath -w "$work/k$n/other.exe")"} 2>/dev/null
done
