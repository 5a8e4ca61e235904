#!/usr/bin/env bash
# Prepares a Debian 12 machine (as root) to build and test Quorelix: the
# packages, the cross-built libraries and a Wine prefix. Quiet and quick when
# everything is in place already.
set -euo pipefail
source "$(dirname "$0")/common.sh"

PACKAGES=(
  cmake ninja-build g++ make pkg-config dpkg-dev
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  wine64 wine xvfb xdotool x11-utils imagemagick
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  zlib1g-dev libpcre2-dev libjpeg-dev libpng-dev
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  qx_say "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The 32-bit Wine loader cannot run here and would be picked over the 64-bit one.
if dpkg-query -W -f='${Status}' wine32 2>/dev/null | grep -q "install ok installed"; then
  qx_say "removing wine32 (this machine cannot run 32-bit programs)"
  apt-get remove -y -qq wine32 >/dev/null
fi

# The 64-bit programs need theirs now; the test command builds the 32-bit
# ones' in its 32-bit stage, beside the Windows tests.
bash "$QX_ROOT/scripts/build-deps.sh" win64

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  qx_say "preparing the Wine prefix"
  mkdir -p "$WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
