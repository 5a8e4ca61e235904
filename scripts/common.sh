# Shared settings of the project's scripts (sourced, not run).
QX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$QX_ROOT/build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko: a fresh prefix would otherwise ask to download them and
# hang a headless run. Without a page engine the program tells the user that
# the internal browser is not available, and keeps working.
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

# --- Fuzz targets (tests/fuzz, built by the "fuzz" preset) -------------------
QX_FUZZ_BIN="$QX_ROOT/build/fuzz/targets"
# The longest one input may run before it counts as a hang, in seconds.
QX_FUZZ_BUDGET=5

# The built targets' short names ("ini", "skin", ...), one a line.
qx_fuzz_targets() {
  local f
  for f in "$QX_FUZZ_BIN"/*_fuzz; do
    [ -x "$f" ] && basename "${f%_fuzz}"
  done
}

# The seed folders of one target: its own small corpus and the fixtures of
# the same format.
qx_fuzz_seeds() {
  local t=$1 dirs=("$QX_ROOT/tests/fuzz/corpus/$t")
  case $t in
    ini | settings) dirs+=("$QX_ROOT/tests/data/settings") ;;
    keyword_exchange) dirs+=("$QX_ROOT/tests/data/qkw" "$QX_ROOT/tests/data/workers") ;;
    skin | skin_package) dirs+=("$QX_ROOT/tests/data/skins") ;;
  esac
  printf '%s\n' "${dirs[@]}"
}

# Runs one target: qx_fuzz_run NAME WORKDIR ARGS... New inputs go to
# WORKDIR/corpus, faults to WORKDIR/findings, the output to WORKDIR/NAME.log.
qx_fuzz_run() {
  local t=$1 work=$2
  shift 2
  mkdir -p "$work/corpus/$t" "$work/findings/$t"
  local seeds
  mapfile -t seeds < <(qx_fuzz_seeds "$t")
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$QX_FUZZ_BIN/${t}_fuzz" -timeout="$QX_FUZZ_BUDGET" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/findings/$t/" "$@" "$work/corpus/$t" "${seeds[@]}" >"$work/$t.log" 2>&1
}
