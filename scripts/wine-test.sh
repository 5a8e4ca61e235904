#!/usr/bin/env bash
# Runs one Windows test program under Wine (CTest's emulator for the Windows
# builds). When CTest hands the test a Wine slot (its resource "wine", given
# by the resource file that scripts/test.sh writes), the program runs in that
# slot's own prefix, wineserver and X display, so that tests in other slots
# share no desktop, clipboard or keyboard focus with it; and it starts with
# the slot's Wine fresh, so that nothing an earlier test of the slot left
# running (a launcher and its keyboard hook, a dialog) meets it; what the test
# leaves running ends with it. Without a slot it runs in the caller's Wine and
# display.
#
# A test fails when any process of it reports an unhandled exception (the test
# program or a program it started, such as the launcher), whatever the test's
# own checks said: under Wine a crashed program may even stay alive behind its
# error dialog, window and all.
set -u

# fail_on_crash FILE RC: RC, or 1 when FILE holds Wine's report of an
# unhandled exception.
fail_on_crash() {
  local crashes
  crashes=$(grep -aE 'wine: Unhandled |Unhandled exception|starting debugger' "$1" | head -n 5)
  if [ -n "$crashes" ]; then
    echo "wine-test: a process of this test crashed (unhandled exception):" >&2
    echo "$crashes" >&2
    return 1
  fi
  return "$2"
}
if [ -n "${CTEST_RESOURCE_GROUP_0_WINE:-}" ]; then
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  id=${CTEST_RESOURCE_GROUP_0_WINE#id:}
  id=${id%%,*}
  slots=${QX_SLOTS_DIR:-$root/build/wine-slots}
  env_file="$slots/$id/env"
  if [ ! -f "$env_file" ]; then
    echo "wine-test: slot $id is not prepared ($env_file missing)" >&2
    exit 1
  fi
  # shellcheck source=/dev/null
  source "$env_file"
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1
  # Wine's own services start now, with their output going nowhere: started
  # from inside the test they would keep CTest's output pipe open.
  wine cmd /c exit >/dev/null 2>&1
  # The test writes into a file of the slot that is shown as it grows. Wine
  # processes the test leaves behind (its desktop window, a launcher it
  # started) inherit that file, not CTest's output pipe, so CTest sees the
  # end of the output when the test ends; they end with the slot's Wine.
  out="$slots/$id/test.out"
  : >"$out"
  wine "$@" >"$out" 2>&1 </dev/null &
  test_pid=$!
  tail -n +1 -f --pid="$test_pid" "$out"
  wait "$test_pid"
  rc=$?
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  fail_on_crash "$out" "$rc"
  exit $?
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
wine "$@" >"$out" 2>&1 </dev/null &
test_pid=$!
tail -n +1 -f --pid="$test_pid" "$out"
wait "$test_pid"
fail_on_crash "$out" $?
