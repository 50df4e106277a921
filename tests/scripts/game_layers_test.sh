#!/usr/bin/env bash
# The layering check on a small tree: an include one layer up fails and is named, one down passes,
# a listed tie passes, and a file in no listed folder fails.
set -u
check="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/docs" "$dir/game/low" "$dir/game/high"
layers() {
  cat > "$dir/docs/architecture.md" <<DOC
# x
## Game layers
| layer | folders |
|---|---|
| 1 | \`game/low\` |
| 2 | \`game/high\` |
### Ties still to remove
| from | to |
|---|---|
$1
## Next
| 9 | \`game/unrelated\` |
DOC
}
fail=0
expect() {  # expect CODE TEXT WHAT
  out=$(bash "$check" "$dir" 2>&1); code=$?
  if [ "$code" != "$1" ] || ! grep -q -- "$2" <<<"$out"; then echo "FAIL: $3 (exit $code): $out"; fail=1; fi
}
layers ""
echo '#include "game/low/a.h"' > "$dir/game/high/b.h"
echo '#pragma once' > "$dir/game/low/a.h"
expect 0 "every include" "an include one layer down"
echo '#include "game/high/b.h"' > "$dir/game/low/a.h"
expect 1 "game/low/a.h: includes game/high/b.h" "an include one layer up"
layers '| `game/low` | `game/high` |'
expect 0 "every include" "a listed tie"
layers ""
echo '#pragma once' > "$dir/game/low/a.h"
mkdir -p "$dir/game/elsewhere" && echo '#pragma once' > "$dir/game/elsewhere/c.h"
expect 1 "game/elsewhere/c.h: in no folder" "a file in no listed folder"
[ $fail = 0 ] && echo "4 passed, 0 failed"
exit $fail
