#!/usr/bin/env bash
# Builds Quorelix and starts the 64-bit program under Wine, on the current
# display or on a private Xvfb display when there is none.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$QX_ROOT"

bash scripts/bootstrap.sh
cmake --preset win64 >/dev/null
cmake --build build/win64 -j "$(nproc)" --target quorelix64 >/dev/null

QX_XVFB_PID=
if [ -z "${DISPLAY:-}" ]; then
  qx_start_xvfb
  qx_say "no display found: running on a private Xvfb display $DISPLAY (screenshot: import -display $DISPLAY -window root shot.png)"
fi
qx_say "starting build/win64/quorelix64.exe"
set +e
wine build/win64/quorelix64.exe "$@"
rc=$?
[ -n "$QX_XVFB_PID" ] && kill "$QX_XVFB_PID" 2>/dev/null
exit $rc
