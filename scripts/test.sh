#!/usr/bin/env bash
# Builds every configuration and runs every test: the portable core natively
# under ASan and UBSan, the Windows programs and tests under Wine. Ends with
# one summary line; exits non-zero on any failure. Leaves nothing running.
set -uo pipefail
source "$(dirname "$0")/common.sh"
cd "$QX_ROOT"

bash scripts/bootstrap.sh || { qx_say "bootstrap failed"; exit 1; }

QX_XVFB_PID=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$QX_XVFB_PID" ] && kill "$QX_XVFB_PID" >/dev/null 2>&1 || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

jobs=$(nproc)
status=0
total_pass=0
total_fail=0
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
run_ctest() {
  local preset=$1 out
  qx_say "tests: $preset"
  # Windows test programs share one desktop, clipboard and keyboard focus under
  # the one wineserver, so they run one at a time.
  local parallel=2
  [ "$preset" = native ] || parallel=1
  ctest --test-dir "build/$preset" --output-on-failure -j "$parallel" 2>&1 | tee "build/$preset.ctest.log"
  local rc=${PIPESTATUS[0]}
  out=$(cat "build/$preset.ctest.log")
  local line passed failed all
  line=$(printf '%s\n' "$out" | grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' | tail -n 1)
  if [ -n "$line" ]; then
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    all=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((all - failed))
    total_pass=$((total_pass + passed))
    total_fail=$((total_fail + failed))
  elif [ $rc -ne 0 ]; then
    total_fail=$((total_fail + 1))
  fi
  return $rc
}

mkdir -p build
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if build native; then
  run_ctest native || status=1
else
  status=1
  total_fail=$((total_fail + 1))
fi

# The readers' fuzz targets, each for a fixed, short number of runs over its
# seeds (scripts/fuzz.sh runs them for longer). One test per target.
run_fuzz_smoke() {
  local t work="$QX_ROOT/build/fuzz/smoke" rc=0 targets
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
if build fuzz; then
  run_fuzz_smoke || status=1
else
  status=1
  total_fail=$((total_fail + 1))
fi

if build win64; then
  qx_start_xvfb || status=1
  wineserver -p >/dev/null 2>&1 || true
  # Start Wine's own services now, with their output going nowhere: started
  # from inside a test they would keep the test runner's output open.
  wine cmd /c exit >/dev/null 2>&1 || true
  run_ctest win64 || status=1
else
  status=1
  total_fail=$((total_fail + 1))
fi

if build win32; then
  run_ctest win32 || status=1
else
  status=1
  total_fail=$((total_fail + 1))
fi

echo
echo "all configurations: ${total_pass} passed, ${total_fail} failed"
[ "$total_fail" -eq 0 ] || status=1
echo "${total_pass} passed, ${total_fail} failed"
exit $status
