#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time, several side by side; fails when any finds a problem.
set -euo pipefail
dir=${1:-build-fuzz}
seconds=${2:-60}
parallel=${FUZZ_PARALLEL:-$(( $(nproc) > 2 ? $(nproc) / 2 : 1 ))}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() {
  local f=$1 name work corpus_src
  name=$(basename "$f")
  corpus_src="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus_src" ] && cp -r "$corpus_src"/. "$work"/
  if "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" >"$logs/$name.log" 2>&1; then
    echo "fuzz: $name clean after ${seconds}s"
    rm -rf "$work"
  else
    echo "fuzz: $name found a problem (inputs kept in $work)"
    touch "$logs/$name.failed"
  fi
}

targets=$(find "$dir/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort)
ran=0
for f in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$f" &
  ran=$((ran + 1))
done
wait

failed=0
for marker in "$logs"/*.failed; do
  [ -e "$marker" ] || continue
  name=$(basename "$marker" .failed)
  echo "---- $name ----"
  tail -n 60 "$logs/$name.log"
  failed=$((failed + 1))
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: $failed of $ran targets found a problem"
  exit 1
fi
echo "fuzz: $ran targets ran clean"
