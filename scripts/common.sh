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
# Xvfb picks a free display number itself, so runs beside each other never
# race for one.
qx_start_xvfb() {
  local numfile i
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  QX_XVFB_PID=$!
  for i in $(seq 1 100); do
    if [ -s "$numfile" ] && grep -q '^[0-9][0-9]*$' "$numfile"; then
      export DISPLAY=":$(cat "$numfile")"
      rm -f "$numfile"
      [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && return 0
    fi
    kill -0 "$QX_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  qx_say "Xvfb did not start"
  return 1
}

# --- Wine slots: Windows tests side by side ---------------------------------
# A slot is a copy of the prepared prefix with its own wineserver and its own
# X display: tests in different slots share no desktop, clipboard, focus or
# Wine process table. scripts/wine-test.sh runs a test in the slot CTest gives
# it through the resource file build/wine-slots/resources.json.
# (exported: a run may keep its slots elsewhere, as scripts/stress.sh does.)
export QX_SLOTS_DIR=${QX_SLOTS_DIR:-"$QX_ROOT/build/wine-slots"}
QX_SLOT_XVFB_PIDS=()

# Copies the prepared prefix into one slot's folder. The builtin libraries
# (most of the prefix) are only read, so they are linked, not copied.
qx_slot_prefix() {
  local to=$1 big
  rm -rf "$to"
  mkdir -p "$to"
  (cd "$WINEPREFIX" && find . -mindepth 1 -maxdepth 1 ! -name drive_c -exec cp -a {} "$to/" \;)
  mkdir -p "$to/drive_c"
  (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 -maxdepth 1 ! -name windows -exec cp -a {} "$to/drive_c/" \;)
  mkdir -p "$to/drive_c/windows"
  for big in "$WINEPREFIX"/drive_c/windows/*; do
    case ${big##*/} in
      system32 | syswow64 | winsxs) cp -al "$big" "$to/drive_c/windows/" ;;
      *) cp -a "$big" "$to/drive_c/windows/" ;;
    esac
  done
}

# qx_wine_slots_start N: prepares and starts N slots and writes the resource file.
qx_wine_slots_start() {
  local n=$1 i ids=()
  rm -rf "$QX_SLOTS_DIR"
  mkdir -p "$QX_SLOTS_DIR"
  for ((i = 0; i < n; i++)); do qx_slot_prefix "$QX_SLOTS_DIR/s$i/prefix" & done
  wait
  for ((i = 0; i < n; i++)); do
    local slot="$QX_SLOTS_DIR/s$i"
    (
      export WINEPREFIX="$slot/prefix"
      qx_start_xvfb || exit 1
      printf 'export WINEPREFIX=%q\nexport DISPLAY=%q\nQX_XVFB_PID=%q\n' "$WINEPREFIX" "$DISPLAY" "$QX_XVFB_PID" >"$slot/env"
    ) || return 1
    # shellcheck source=/dev/null
    QX_SLOT_XVFB_PIDS+=("$(source "$slot/env"; echo "$QX_XVFB_PID")")
    ids+=("{\"id\":\"s$i\",\"slots\":1}")
  done
  for ((i = 0; i < n; i++)); do
    (
      # shellcheck source=/dev/null
      source "$QX_SLOTS_DIR/s$i/env"
      wineserver -p >/dev/null 2>&1
      # Wine's own services start now, with their output going nowhere:
      # started from inside a test they would keep the runner's output open.
      wine cmd /c exit >/dev/null 2>&1
    ) &
  done
  wait
  local list
  list=$(IFS=,; echo "${ids[*]}")
  printf '{"version":{"major":1,"minor":0},"local":[{"wine":[%s]}]}\n' "$list" >"$QX_SLOTS_DIR/resources.json"
}

# Ends every slot's Wine and display.
qx_wine_slots_stop() {
  local env pid
  for env in "$QX_SLOTS_DIR"/s*/env; do
    [ -f "$env" ] || continue
    (source "$env"; wineserver -k >/dev/null 2>&1) || true
  done
  for pid in "${QX_SLOT_XVFB_PIDS[@]}"; do kill "$pid" >/dev/null 2>&1 || true; done
  QX_SLOT_XVFB_PIDS=()
}

# --- Fuzz targets (tests/fuzz, built by the "fuzz" and "native" presets) -----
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
