#!/usr/bin/env bash
# Keystroke to painted list in the running launcher under Wine: with 10,000
# keywords, 1,000 history entries and 100,000 indexed files, the driver
# (bench/wine/wine_keys.cpp) types a sequence of at least 200 keys and reads
# the launcher's own timing of each key (QX_KEY_TIMING). Not part of the test
# run.
#
#   bench/wine_keys.sh [RUNS]        (default: 3 typing runs)
#
# The files are made once per call in a temporary folder; the launcher indexes
# them once and keeps the index in its cache ("scancache.dat"), which every
# typing run reads at start. Environment: CPU (default 1), the processors the
# launcher runs on (taskset); EXE (default build/win64/quorelix64.exe), the
# launchers to measure, separated by blanks: each run types with each of them
# in turn, so that an older build is timed beside a newer one in the same
# minutes; KEYS (default 240), the number of keys a run types.
set -euo pipefail

source "$(dirname "$0")/../scripts/common.sh"
RUNS=${1:-3}
CPU=${CPU:-1}
KEYS=${KEYS:-240}
build="$QX_ROOT/build/win64"
[ -d "$build" ] || { echo "no build/win64: build the win64 preset first" >&2; exit 1; }
cmake --build "$build" --target quorelix64 qxkeysbench >/dev/null
read -r -a EXES <<<"${EXE:-$build/quorelix64.exe}"

work=$(mktemp -d)
trap '[ -n "${QX_XVFB_PID:-}" ] && kill "$QX_XVFB_PID" 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
qx_start_xvfb
wineserver -p
wine cmd /c exit 2>/dev/null

# 100,000 empty files in 1,000 folders two levels down, named from the same
# syllables as the driver's keywords, with the extensions of a user's files.
python3 - "$work/tree" <<'PY'
import os, random, sys
root = sys.argv[1]
syl = ["pro", "ject", "note", "pad", "mail", "re", "port", "data", "base", "win", "dow", "code", "edit", "or",
       "ter", "min", "al", "pic", "ture", "view", "mu", "sic", "play", "er", "calc", "ul", "at", "doc", "share", "net"]
ext = ["txt", "pdf", "docx", "png", "jpg", "py", "md", "xlsx", "html", "zip"]
rng = random.Random(34)
def name(lo, hi):
    return "".join(rng.choice(syl) + (" " if rng.random() < 0.15 else "") for _ in range(rng.randint(lo, hi))).strip()
made = 0
for a in range(40):
    top = os.path.join(root, "%s %d" % (name(1, 2), a))
    for b in range(25):
        sub = os.path.join(top, "%s%d" % (name(1, 2), b))
        os.makedirs(sub)
        names = set()
        while len(names) < 100:
            names.add("%s.%s" % (name(2, 4), rng.choice(ext)))
        for n in names:
            open(os.path.join(sub, n), "wb").close()
        made += len(names)
print("made %d files" % made)
PY

data="$work/data"
mkdir -p "$data"
cp "${EXES[0]}" "$data/quorelix64.exe"
cp -r "$build/skins" "$data/" 2>/dev/null || true
for f in defaulticon.ico reminder.bmp browseractive.bmp banner.png; do
  [ -f "$build/$f" ] && cp "$build/$f" "$data/"
done

bench="$build/qxkeysbench.exe"
wine "$bench" prepare "$(winepath -w "$data")" "$(winepath -w "$work/tree")"
for i in $(seq 1 "$RUNS"); do
  for exe in "${EXES[@]}"; do
    cp "$exe" "$data/quorelix64.exe"
    printf '%-40s ' "$exe"
    taskset -c "$CPU" wine "$bench" type "$(winepath -w "$data")" "$(winepath -w "$work/keys.txt")" "$KEYS"
  done
done
