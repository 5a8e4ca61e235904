#!/usr/bin/env bash
# Hunts faults that green runs hide (a use of freed memory, a race between
# threads) before a change to threads lands. Not part of the test command.
#
#   scripts/stress.sh [MINUTES] [SLOTS]     (default: 60 minutes, 4 slots)
#
# Builds the 64-bit programs and tests with the standard library's checks on
# (_GLIBCXX_ASSERTIONS) into build/win64-stress, then, until MINUTES have
# passed, repeats in rounds:
#   - the end-to-end tests and the kill test's shares, in Wine slots of their
#     own (build/stress/wine-slots), every Wine process with Wine's heap
#     checks on (WINEDEBUG warn+heap: freed memory is filled and every block
#     freed is checked);
#   - beside them, the scan stress program (tests/tools/scan_stress.cpp):
#     whole scans of a tree of many small folders, two at a time, each on a
#     thread of its own, with the read-ahead and helper threads, under the
#     same heap checks.
# Every test's output is kept under build/stress/round-N/ and searched for
# heap errors and unhandled exceptions. Ends with one line per round and
# "N passed, N failed" (a round fails on a failed test, a heap error or a
# crash); exits non-zero when any round failed.
set -uo pipefail
source "$(dirname "$0")/common.sh"
cd "$QX_ROOT"

minutes=${1:-60}
slots=${2:-4}
out_root="$QX_ROOT/build/stress"
build_dir="$QX_ROOT/build/win64-stress"

bash scripts/bootstrap.sh || { qx_say "bootstrap failed"; exit 1; }
qx_say "building the 64-bit programs with the standard library's checks into $build_dir"
cmake --preset win64 -B "$build_dir" -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS" >"$out_root.configure.log" 2>&1 ||
  { cat "$out_root.configure.log"; exit 1; }
if ! cmake --build "$build_dir" -j "$(nproc)" >"$out_root.build.log" 2>&1; then
  grep -E 'error|FAILED' "$out_root.build.log" | head -n 40
  exit 1
fi

rm -rf "$out_root"
mkdir -p "$out_root"
export QX_SLOTS_DIR="$out_root/wine-slots"
trap 'qx_wine_slots_stop; kill $(jobs -p) >/dev/null 2>&1; WINEPREFIX="$out_root/scan-prefix" wineserver -k >/dev/null 2>&1; wait 2>/dev/null' EXIT
qx_wine_slots_start "$slots" || { qx_say "the Wine slots did not start"; exit 1; }

# What Wine reports of a use of freed memory or a damaged heap, and of a crash.
# One warning is left out: Wine's LocalFree probes whether a handle is a block
# of the process heap before it takes it for a movable handle, and warns when
# it is not ("heap_validate_ptr ... block region not found"); the common
# controls' own Free calls it so. The program never calls LocalFree itself.
heap_errors='(err|warn):heap|Unhandled (page fault|exception|illegal|stack)|wine: Unhandled|starting debugger'
benign='warn:heap:heap_validate_ptr .*: block region not found'

# scan_stress_loop FOLDER LOG: the scan stress program, again and again, until
# the file FOLDER/stop exists.
scan_stress_loop() {
  local tree=$1 log=$2 n=0
  mkdir -p "$tree"
  while [ ! -e "$tree/stop" ]; do
    n=$((n + 1))
    echo "--- run $n" >>"$log"
    WINEDEBUG=-all,warn+heap timeout 600 wine "$build_dir/scan_stress.exe" "$(winepath -w "$tree/tree")" 10 >>"$log" 2>&1 ||
      echo "scan_stress run $n FAILED" >>"$log"
  done
}

began=$SECONDS
round=0
passed=0
failed=0
while [ $(((SECONDS - began) / 60)) -lt "$minutes" ]; do
  round=$((round + 1))
  dir="$out_root/round-$round"
  mkdir -p "$dir"
  qx_say "round $round ($(((SECONDS - began) / 60)) of $minutes minutes gone)"
  # The scan stress runs in a Wine of its own, beside the slots.
  (
    export WINEPREFIX="$out_root/scan-prefix"
    [ -d "$WINEPREFIX" ] || WINEPREFIX="$QX_ROOT/build/wineprefix" qx_slot_prefix "$WINEPREFIX"
    scan_stress_loop "$out_root/scan" "$dir/scan_stress.log"
  ) &
  scan_pid=$!
  # Under the heap checks the program is several times slower: the kill test
  # ends it later, so that it still reaches its saves.
  WINEDEBUG=-all,warn+heap QX_SAVEKILL_STRETCH=4 ctest --test-dir "$build_dir" -R '^e2e_' -j "$slots" \
    --resource-spec-file "$QX_SLOTS_DIR/resources.json" -V >"$dir/ctest.log" 2>&1
  rc=$?
  touch "$out_root/scan/stop"
  wait "$scan_pid"
  rm -f "$out_root/scan/stop"

  problems=()
  [ "$rc" -eq 0 ] || problems+=("tests failed: $(grep -E '^[0-9]+% tests passed' "$dir/ctest.log" | tail -n 1)")
  grep -aE "$heap_errors" "$dir/ctest.log" | grep -aEvq "$benign" && problems+=("heap errors or crashes in the tests")
  grep -aE "$heap_errors|FAILED" "$dir/scan_stress.log" | grep -aEvq "$benign" &&
    problems+=("heap errors, crashes or wrong scans in the scan stress")
  scans=$(grep -aE '^[0-9]+ scans' "$dir/scan_stress.log" | awk '{s += $1} END {print s + 0}')
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "round $round: passed ($scans scans beside the tests)"
  else
    failed=$((failed + 1))
    echo "round $round: FAILED: ${problems[*]} (logs: $dir)"
    grep -aE "$heap_errors" "$dir/ctest.log" "$dir/scan_stress.log" | grep -aEv "$benign" | head -n 10
  fi
done
echo "stress: $round rounds in $(((SECONDS - began) / 60)) minutes"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
