#!/usr/bin/env bash
# How long the launcher takes under Wine to index one folder of N empty files,
# and how much memory it holds with and without that index.
#
#   bench/wine_index_scan.sh [N[/FOLDERS] ...]        (default: 10000)
#
# Environment: EXE (default build/win64/quorelix64.exe), the launchers to
# measure, separated by blanks: each round runs each of them in turn on the
# same tree, so that an older build is timed beside a newer one in the same
# minutes, and the index caches they write are compared byte for byte;
# ROUNDS (default 1); CPUS, the processors the launcher runs on (taskset; all
# when empty); WINEPREFIX (default build/wineprefix), DISPLAY_NUM (default 72;
# an Xvfb is started on it when none answers there), ICONS=0 to switch off the
# icon look-up at scan time ("nolistprogramsiconcache=1"), KEEP=1 to keep the
# temporary folders; MASK (default "txt"), the extensions indexed ("*": all
# files and folders, as the typing benchmark indexes its tree).
#
# The files are spread evenly over FOLDERS folders (default 100) two levels
# down, about the square root of FOLDERS of them at the top (the index folder
# is scanned with level 3, extension MASK): "100000/1000" is 1,000 folders of
# 100 files, "100000/10000" 10,000 folders of 10. For each N the launcher runs
# twice from a fresh data folder: once without indexing (its resident memory
# with an empty index) and once indexing at start. The scan counts as done
# when the process has used no CPU for QUIET_MS; the time printed runs from
# the process start to its last busy sample, minus the start-up time of the
# run without indexing. The launcher is then closed with "-exit", and the
# index cache it writes ("scancache.dat") must hold N item lines (more with
# MASK="*": the folders), which
# proves that the whole folder was indexed before the quiet period.
# The tests do not run it.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
EXE=${EXE:-$ROOT/build/win64/quorelix64.exe}
export WINEPREFIX=${WINEPREFIX:-$ROOT/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEARCH=win64
DISPLAY_NUM=${DISPLAY_NUM:-72}
export DISPLAY=:$DISPLAY_NUM
QUIET_MS=${QUIET_MS:-1500}
# The launcher idles at about 28 MB now; Wine's own start-up before it holds about 12.6 MB.
LOADED_KB=${LOADED_KB:-20000}
ICONS=${ICONS:-1}
COUNTS=("$@")
[ ${#COUNTS[@]} -eq 0 ] && COUNTS=(10000)

for exe in $EXE; do
  [ -f "$exe" ] || { echo "no $exe: build the win64 preset first" >&2; exit 1; }
done

XVFB_PID=""
cleanup() {
  [ -n "${LAUNCHER_PID:-}" ] && kill "$LAUNCHER_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ "${KEEP:-0}" = 1 ] || { [ -n "${WORK:-}" ] && rm -rf "$WORK"; }
}
trap cleanup EXIT

if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  sleep 1
fi
wineserver -p >/dev/null 2>&1 || true

WORK=$(mktemp -d /tmp/qx-index-bench.XXXXXX)

# Monotonic milliseconds.
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo -1; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# Windows form of a Linux path (Wine maps / to Z:).
winpath() { echo "Z:${1//\//\\}"; }

make_tree() {  # folder files folders
  python3 - "$1" "$2" "$3" <<'PY'
import math, os, sys
root, n, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
tops = max(1, math.isqrt(folders))
while tops * tops < folders:
    tops += 1
per, rest = divmod(n, folders)
made = 0
for f in range(folders):
    sub = os.path.join(root, "a%d" % (f // tops), "b%d" % (f % tops))
    os.makedirs(sub)
    for i in range(made, made + per + (1 if f < rest else 0)):
        open(os.path.join(sub, "file%06d.txt" % i), "wb").close()
    made += per + (1 if f < rest else 0)
PY
}

# Starts the launcher in its data folder; sets LAUNCHER_PID.
start_launcher() {
  local data=$1
  if [ -n "${CPUS:-}" ]; then
    (cd "$data" && exec taskset -c "$CPUS" wine "$data/quorelix64.exe" >/dev/null 2>&1) &
  else
    (cd "$data" && exec wine "$data/quorelix64.exe" >/dev/null 2>&1) &
  fi
  LAUNCHER_PID=$!
}

# Waits until the process has been quiet for QUIET_MS after start; prints the
# milliseconds from start to its last busy sample.
wait_quiet() {
  local pid=$1 start=$2 last busy_at now ticks
  # Until the program itself is loaded, the process waits on Wine's start-up.
  while [ "$(rss_kb "$pid")" -lt "$LOADED_KB" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "launcher ended early" >&2; return 1; }
    sleep 0.05
  done
  last=$(cpu_ticks "$pid"); busy_at=$(now_ms)
  while :; do
    sleep 0.05
    ticks=$(cpu_ticks "$pid")
    [ "$ticks" = -1 ] && { echo "launcher ended early" >&2; return 1; }
    now=$(now_ms)
    if [ "$ticks" != "$last" ]; then last=$ticks; busy_at=$now; fi
    [ $(( now - busy_at )) -ge "$QUIET_MS" ] && break
  done
  echo $(( busy_at - start ))
}

stop_launcher() {
  local data=$1
  (cd "$data" && wine "$data/quorelix64.exe" -exit >/dev/null 2>&1) || true
  for _ in $(seq 1 600); do
    kill -0 "$LAUNCHER_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill "$LAUNCHER_PID" 2>/dev/null || true
  wait "$LAUNCHER_PID" 2>/dev/null || true
  LAUNCHER_PID=""
}

# The prefix's Wine server (its working folder names the prefix's device and inode).
server_pid() {
  local id p
  id=$(stat -c '%d %i' "$WINEPREFIX" | awk '{printf "server-%x-%x", $1, $2}')
  for p in $(pgrep -x wineserver64; pgrep -x wineserver); do
    case $(readlink "/proc/$p/cwd" 2>/dev/null) in */"$id") echo "$p"; return ;; esac
  done
  echo 0
}

run_once() {  # data-folder autoindex -> "ms rss cpu-ticks server-ticks"
  local data=$1 auto=$2 scanned=$3 start ms rss cpu server server0
  local icons=0
  [ "$ICONS" = 1 ] || icons=1
  rm -f "$data/quorelix.ini" "$data/scancache.dat"
  printf '\xEF\xBB\xBF[Setup]\r\nhide=0\r\nautoindex=%s\r\nscanwindowsitems=0\r\nindexuwp=0\r\ncacheindex=1\r\nnolistprogramsiconcache=%s\r\nscandirs="%s","%s","3"|\r\n' \
    "$auto" "$icons" "$(winpath "$scanned")" "${MASK:-txt}" >"$data/quorelix.ini"
  server=$(server_pid)
  server0=$(cpu_ticks "$server")
  start=$(now_ms)
  start_launcher "$data"
  sleep 0.3
  ms=$(wait_quiet "$LAUNCHER_PID" "$start")
  rss=$(rss_kb "$LAUNCHER_PID")
  cpu=$(cpu_ticks "$LAUNCHER_PID")
  [ "$server" = 0 ] && server=$(server_pid)
  server=$(( $(cpu_ticks "$server") - server0 ))
  stop_launcher "$data"
  echo "$ms $rss $cpu $server"
}

read -r -a EXES <<<"${EXE}"
# The first start of a prefix's programs is slower than the others: one start is not counted.
mkdir -p "$WORK/warm" && cp "${EXES[0]}" "$WORK/warm/quorelix64.exe" && run_once "$WORK/warm" 0 "$WORK/warm" >/dev/null
ROUNDS=${ROUNDS:-1}
printf '%-14s %-9s %-10s %-9s %-9s %-11s %-11s %-11s %-12s %s\n' "files/folders" "scan s" "files/s" "CPU s" \
  "server s" "RSS empty" "RSS index" "bytes/item" "cache lines" "build"
for shape in "${COUNTS[@]}"; do
  n=${shape%%/*}
  folders=100
  [ "$shape" != "$n" ] && folders=${shape#*/}
  tree="$WORK/tree$n-$folders"
  data="$WORK/data$n-$folders"
  mkdir -p "$data"
  make_tree "$tree" "$n" "$folders"
  # The folders' ID lists carry their access times, which their first reading sets: read once
  # here, so that every build's cache sees the same.
  ls -R "$tree" >/dev/null
  for round in $(seq 1 "$ROUNDS"); do
    for e in "${!EXES[@]}"; do
      cp "${EXES[$e]}" "$data/quorelix64.exe"
      read -r base_ms rss_empty base_cpu base_srv < <(run_once "$data" 0 "$tree")
      read -r full_ms rss_full full_cpu full_srv < <(run_once "$data" 1 "$tree")
      lines=0
      [ -f "$data/scancache.dat" ] && lines=$(grep -c '<exet>1</exet>' "$data/scancache.dat" || true)
      same=""
      if [ -f "$data/scancache.dat" ]; then
        if [ -f "$data/scancache.first" ]; then
          cmp -s "$data/scancache.first" "$data/scancache.dat" && same="" || same="  (cache differs from the first build's!)"
        else
          cp "$data/scancache.dat" "$data/scancache.first"
        fi
      fi
      scan_ms=$(( full_ms - base_ms ))
      [ "$scan_ms" -gt 0 ] || scan_ms=1
      awk -v shape="$n/$folders" -v n="$n" -v ms="$scan_ms" -v e="$rss_empty" -v f="$rss_full" -v l="$lines" \
        -v exe="${EXES[$e]}" -v same="$same" -v cpu=$(( full_cpu - base_cpu )) -v srv=$(( full_srv - base_srv )) \
        -v hz="$(getconf CLK_TCK)" 'BEGIN {
        printf "%-14s %-9.2f %-10.0f %-9.2f %-9.2f %-11s %-11s %-11.0f %-12s %s%s\n", shape, ms / 1000, n * 1000 / ms,
          cpu / hz, srv / hz,
          sprintf("%.1f MB", e / 1024), sprintf("%.1f MB", f / 1024), (f - e) * 1024 / n,
          l (l >= n ? "" : " (incomplete!)"), exe, same }'
    done
  done
done
