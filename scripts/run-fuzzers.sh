#!/usr/bin/env bash
# Runs each built fuzz target for a bounded time; fails on the first finding.
set -euo pipefail
dir=${1:-build-fuzz}
seconds=${2:-60}
shopt -s nullglob
ran=0
for f in $(find "$dir/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort); do
  name=$(basename "$f")
  corpus_src="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus_src" ] && cp -r "$corpus_src"/. "$work"/
  echo "fuzz: $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" 2>"$work.log" || {
    tail -n 60 "$work.log"; echo "fuzz: $name found a problem"; exit 1; }
  rm -rf "$work" "$work.log"
  ran=$((ran + 1))
done
echo "fuzz: $ran targets ran clean"
