#!/usr/bin/env bash
# The layering check of game/: every `#include "game/..."` of a file under game/ must name a folder
# of the file's own layer or of one below it, in the table of "## Game layers" in
# docs/architecture.md (rows "| N | `game/folder` ... |", a file belonging to the longest folder that
# starts its path). The ties listed there under "Ties still to remove" (rows "| `from` | `to` |") are
# allowed until they go; any other upward include, and any game file in no listed folder, fails.
#   scripts/check-game-layers.sh [SOURCE_ROOT]
set -u
root=${1:-.}
doc="$root/docs/architecture.md"
[ -f "$doc" ] || { echo "check-game-layers: no $doc" >&2; exit 2; }
cd "$root" || exit 2
find game -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while read -r f; do
  grep -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"game/[^"]*"' "$f" | sed 's/^[^"]*"\([^"]*\)"$/\1/' |
    while read -r inc; do echo "$f $inc"; done
  echo "$f -"
done | awk -v doc="$doc" '
  BEGIN {
    section = 0
    while ((getline line < doc) > 0) {
      if (line ~ /^## /) section = (line ~ /^## Game layers/) ? 1 : 0
      if (!section) continue
      if (line ~ /^### Ties still to remove/) { ties = 1; continue }
      if (line ~ /^### /) ties = 0
      if (!ties && line ~ /^\| *[0-9]+ *\|/) {
        split(line, cells, "|"); n = cells[2] + 0; rest = cells[3]
        while (match(rest, /`[^`]+`/)) {
          folder = substr(rest, RSTART + 1, RLENGTH - 2); layer[folder] = n; rest = substr(rest, RSTART + RLENGTH)
        }
      } else if (ties && line ~ /^\| *`/) {
        split(line, cells, "|"); from = cells[2]; to = cells[3]
        gsub(/[ `]/, "", from); gsub(/[ `]/, "", to); allowed[from " " to] = 1
      }
    }
    if (length(layer) == 0) { print "check-game-layers: no layer table in " doc > "/dev/stderr"; exit 2 }
  }
  function unit(path,    best, f) {
    best = ""
    for (f in layer)
      if ((path == f || index(path, f "/") == 1) && length(f) > length(best)) best = f
    return best
  }
  {
    file = $1; inc = $2
    own = unit(file)
    if (own == "") { if (!(file in reported)) print file ": in no folder of the game layers"; reported[file] = 1; bad = 1; next }
    if (inc == "-") next
    other = unit(inc)
    if (other == "") { print file ": includes " inc ", in no folder of the game layers"; bad = 1; next }
    if (layer[other] > layer[own] && !((own " " other) in allowed)) {
      print file ": includes " inc " (" other ", layer " layer[other] ") above its own " own " (layer " layer[own] ")"
      bad = 1
    }
  }
  END { if (bad) exit 1; if (length(layer) > 0) print "game layers: every include is at its own layer or below" }
'
