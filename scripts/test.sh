#!/usr/bin/env bash
# Builds every configuration and runs every test: the portable core natively
# under ASan and UBSan, the Windows programs and tests under Wine. Ends with
# each stage's time and one summary line; exits non-zero on any failure.
# Leaves nothing running.
#
# The Windows tests run side by side in Wine slots (a prefix, wineserver and X
# display each; QX_WINE_SLOTS sets how many) while the other configurations
# build: they spend most of their time waiting for the program under test.
set -uo pipefail
source "$(dirname "$0")/common.sh"
cd "$QX_ROOT"

run_started=$SECONDS
stage_names=()
stage_times=()
# timed NAME COMMAND...: runs the command and keeps its wall time for the summary.
timed() {
  local name=$1 began=$SECONDS rc
  shift
  "$@"
  rc=$?
  stage_names+=("$name")
  stage_times+=($((SECONDS - began)))
  return $rc
}

timed bootstrap bash scripts/bootstrap.sh || { qx_say "bootstrap failed"; exit 1; }

WIN_TESTS_PID=
cleanup() {
  [ -n "$WIN_TESTS_PID" ] && kill "$WIN_TESTS_PID" >/dev/null 2>&1
  qx_wine_slots_stop
  wait 2>/dev/null || true
}
trap cleanup EXIT

jobs=$(nproc)
slots=${QX_WINE_SLOTS:-$((jobs + 1))}
[ "$slots" -gt 6 ] && slots=6
[ "$slots" -lt 2 ] && slots=2
status=0
total_pass=0
total_fail=0
mkdir -p build

build() {
  local preset=$1
  qx_say "configure and build: $preset"
  cmake --preset "$preset" >"build/$preset.configure.log" 2>&1 || { cat "build/$preset.configure.log"; return 1; }
  if ! cmake --build "build/$preset" -j "$jobs" >"build/$preset.build.log" 2>&1; then
    grep -E 'error|Error|FAILED' "build/$preset.build.log" | head -n 60
    qx_say "build failed: $preset (full log: build/$preset.build.log)"
    return 1
  fi
}

# run_ctest PRESET CTEST-ARGS...: runs one configuration's tests into
# build/PRESET.ctest.log.
run_ctest() {
  local preset=$1
  shift
  ctest --test-dir "build/$preset" --output-on-failure "$@" >"build/$preset.ctest.log" 2>&1
}

# count_ctest PRESET RC: prints the log and adds its figures to the totals.
count_ctest() {
  local preset=$1 rc=$2 line failed all
  qx_say "tests: $preset"
  cat "build/$preset.ctest.log"
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "build/$preset.ctest.log" | tail -n 1)
  if [ -n "$line" ]; then
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    all=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    total_pass=$((total_pass + all - failed))
    total_fail=$((total_fail + failed))
  elif [ "$rc" -ne 0 ]; then
    total_fail=$((total_fail + 1))
  fi
  [ "$rc" -eq 0 ] || status=1
}

build_failed() {
  status=1
  total_fail=$((total_fail + 1))
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# 1. The 64-bit Windows build, whose tests take longest, first; its tests then
# run in the background while the other configurations build and run.
win_tests_began=
if timed "build win64" build win64; then
  if timed "wine slots ($slots)" qx_wine_slots_start "$slots"; then
    qx_say "tests: win64, in the background on $slots Wine slots"
    win_tests_began=$SECONDS
    run_ctest win64 -j "$slots" --resource-spec-file "$QX_SLOTS_DIR/resources.json" &
    WIN_TESTS_PID=$!
  else
    qx_say "the Wine slots did not start"
    build_failed
  fi
else
  build_failed
fi

# 2. The portable core natively, under ASan and UBSan, and the fuzz targets.
native_built=
if timed "build native" build native; then
  native_built=1
  timed "tests native" run_ctest native -j "$jobs"
  count_ctest native $?
else
  build_failed
fi

# 3. The readers' fuzz targets, each for a fixed, short number of runs over its
# seeds (scripts/fuzz.sh runs them for longer, optimised, from the fuzz
# preset). One test per target. The native build compiles them over its own
# core, which is instrumented for them.
run_fuzz_smoke() {
  local t work="$QX_ROOT/build/native/fuzz-smoke" rc=0 targets
  rm -rf "$work"
  mapfile -t targets < <(qx_fuzz_targets)
  qx_say "fuzz smoke runs: ${#targets[@]} targets"
  for t in "${targets[@]}"; do
    if qx_fuzz_run "$t" "$work" -runs=1000 -seed=1; then
      total_pass=$((total_pass + 1))
      printf '  fuzz %-18s passed\n' "$t"
    else
      total_fail=$((total_fail + 1))
      rc=1
      printf '  fuzz %-18s FAILED (see %s)\n' "$t" "$work/$t.log"
      grep -E 'ERROR|property broken|SUMMARY' "$work/$t.log" | head -n 5
    fi
  done
  return $rc
}
if [ -n "$native_built" ]; then
  QX_FUZZ_BIN="$QX_ROOT/build/native/targets"
  timed "fuzz smoke" run_fuzz_smoke || status=1
fi

# 4. The benchmarks are built (not run: their figures belong on a quiet
# machine), so that a change to a port they stand in for cannot leave them
# behind unnoticed.
build_bench() {
  qx_say "configure and build: bench (qxbench)"
  cmake --preset bench >"build/bench.configure.log" 2>&1 || { cat "build/bench.configure.log"; return 1; }
  if ! cmake --build build/bench -j "$jobs" --target qxbench >"build/bench.build.log" 2>&1; then
    grep -E 'error|Error|FAILED' "build/bench.build.log" | head -n 60
    qx_say "build failed: bench (full log: build/bench.build.log)"
    return 1
  fi
}
if timed "build bench" build_bench; then
  total_pass=$((total_pass + 1))
else
  build_failed
fi

# 5. The 32-bit Windows build: its libraries (here rather than in the
# bootstrap, so that they build beside the Windows tests), then the programs,
# linked and checked for their imports.
build_win32() {
  bash scripts/build-deps.sh win32 || { qx_say "build failed: the 32-bit libraries"; return 1; }
  build win32
}
if timed "build win32" build_win32; then
  timed "tests win32" run_ctest win32
  count_ctest win32 $?
else
  build_failed
fi

# 6. The 64-bit Windows tests' results.
if [ -n "$WIN_TESTS_PID" ]; then
  wait "$WIN_TESTS_PID"
  rc=$?
  WIN_TESTS_PID=
  stage_names+=("tests win64 (beside the stages from build native on)")
  stage_times+=($((SECONDS - win_tests_began)))
  count_ctest win64 $rc
fi
qx_wine_slots_stop

echo
echo "stage times:"
for i in "${!stage_names[@]}"; do
  printf '  %-56s %4d:%02d\n' "${stage_names[$i]}" $((stage_times[i] / 60)) $((stage_times[i] % 60))
done
total=$((SECONDS - run_started))
printf '  %-56s %4d:%02d\n' "whole run" $((total / 60)) $((total % 60))
echo
echo "all configurations: ${total_pass} passed, ${total_fail} failed"
[ "$total_fail" -eq 0 ] || status=1
# The last line in CTest's own form, for all configurations together.
total_all=$((total_pass + total_fail))
percent=100
if [ "$total_all" -gt 0 ]; then
  percent=$((total_pass * 100 / total_all))
  [ "$total_fail" -gt 0 ] && [ "$percent" -eq 100 ] && percent=99
fi
echo "${percent}% tests passed, ${total_fail} tests failed out of ${total_all}"
exit $status
