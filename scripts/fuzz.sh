#!/usr/bin/env bash
# Fuzzes the readers: scripts/fuzz.sh [seconds] [targets...]
# Runs each named target (all when none are named) for the given number of
# seconds (default 60), three at a time, and keeps what they find under
# build/fuzz/: the grown corpus in corpus/<target>, faulty inputs in
# findings/<target>, the output in <target>.log. Ends with one line per target
# and exits non-zero when any target found a fault.
set -uo pipefail
source "$(dirname "$0")/common.sh"
cd "$QX_ROOT"

seconds=${1:-60}
shift || true
jobs=${QX_FUZZ_JOBS:-3}

cmake --preset fuzz >build/fuzz.configure.log 2>&1 || { cat build/fuzz.configure.log; exit 1; }
cmake --build build/fuzz -j "$jobs" >build/fuzz.build.log 2>&1 || {
  grep -E 'error|FAILED' build/fuzz.build.log | head -n 40
  exit 1
}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(qx_fuzz_targets)
work="$QX_ROOT/build/fuzz"
# Findings of earlier runs are kept; this run reports only its own.
started="$work/.run-started"
mkdir -p "$work"
touch "$started"
qx_say "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"

running=0
for t in "${targets[@]}"; do
  [ -x "$QX_FUZZ_BIN/${t}_fuzz" ] || { qx_say "no such target: $t"; exit 1; }
  qx_fuzz_run "$t" "$work" -max_total_time="$seconds" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
for t in "${targets[@]}"; do
  log="$work/$t.log"
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)
  found=$(find "$work/findings/$t" -type f -newer "$started" 2>/dev/null | wc -l)
  if [ "$found" -gt 0 ] || ! grep -q '^stat::number_of_executed_units' "$log"; then
    status=1
    printf '%-18s %10s runs  %5ss  FOUND %s (see %s)\n' "$t" "${runs:-?}" "$seconds" "$found" "$log"
  else
    printf '%-18s %10s runs  %5ss  nothing found\n' "$t" "$runs" "$seconds"
  fi
done
exit $status
