# Shared settings of the project's scripts (sourced, not run).
QX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$QX_ROOT/build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko: a fresh prefix would otherwise ask to download them and
# hang a headless run. The program reports the page engine as unavailable.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

qx_say() { printf '[quorelix] %s\n' "$*"; }

# Starts a private X display for Wine windows; sets DISPLAY and QX_XVFB_PID.
qx_start_xvfb() {
  local n
  for n in $(seq 90 130); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
  done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  QX_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X${n}" ] && return 0
    sleep 0.1
  done
  qx_say "Xvfb did not start on :$n"
  return 1
}
