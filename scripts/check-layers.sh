#!/usr/bin/env bash
# The folders of src/ in layers, lowest first: a unit may include its own
# folder and the folders below it, never one above; a portable folder never
# includes a Windows one (ui/, program/ and the win/ folders).
set -euo pipefail
cd "$(dirname "$0")/.."
layers="support ui support/win store store/win engine engine/win skin skin/win matching matching/win
        cmdwindow cmdwindow/win settings settings/win launcher launcher/win program"
grep -rnE '^#include "[a-z]+/' src --include=*.h --include=*.cpp |
  awk -v layers="$layers" '
    BEGIN { n = split(layers, l, /[ \n]+/); for (i = 1; i <= n; i++) rank[l[i]] = i }
    function folder(path) { sub(/\/[^\/]*$/, "", path); return path }
    function windows(f) { return f == "ui" || f == "program" || f ~ /\/win$/ }
    {
      file = $0; sub(/:.*/, "", file)
      target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
      from = folder(substr(file, 5)); to = folder(target)
      if (from == to) next
      if (!(from in rank) || !(to in rank)) { print file ": folder not in the layers: " (from in rank ? to : from); bad = 1; next }
      if (rank[to] > rank[from] || (!windows(from) && windows(to))) {
        print file " includes " target ": " to " is not below " from; bad = 1
      }
    }
    END { if (!bad) print "every include points down (" n " layers)"; exit bad }'
