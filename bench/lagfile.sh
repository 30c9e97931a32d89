#!/usr/bin/env bash
# Large File Cleaner scan against du -s, gdu and ncdu on a generated tree of over a million
# entries, warm cache, in one run. Prints each tool's best wall time and peak memory of
# $RUNS runs, and both as ratios to Pumicor.
# Usage: bench/lagfile.sh [TREE]   (default bench/out/lagfile-tree, generated when missing)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
tree=${1:-$here/out/lagfile-tree}
runs=${RUNS:-3}
build=${BUILD_DIR:-$repo/build}

for tool in du gdu ncdu /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps" >&2; exit 1; }
done

if [ ! -f "$tree/.entries" ]; then
  rm -rf "$tree"
  mkdir -p "$(dirname "$tree")"
  python3 "$here/make-lagfile-tree.py" "$tree"
fi

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUMICOR_TESTS=OFF >/dev/null
cmake --build "$build" --target lagfile_scan >/dev/null

# name, then the command
commands=(
  "pumicor|$build/bin/lagfile_scan $tree"
  "du -s|du -s $tree"
  "gdu|gdu --non-interactive --no-progress $tree"
  "ncdu|ncdu -0 -o /dev/null $tree"
)

du -s "$tree" >/dev/null # warm the cache

measure() { # prints "seconds kilobytes", the best of $runs runs
  local best_s="" best_k="" report
  report=$(mktemp)
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$report" -f "%e %M" $1 >/dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
    read -r s k < <(tail -1 "$report")
    if [ -z "$best_s" ] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s; fi
    if [ -z "$best_k" ] || [ "$k" -lt "$best_k" ]; then best_k=$k; fi
  done
  rm -f "$report"
  echo "$best_s $best_k"
}

echo "tree: $tree ($(cat "$tree/.entries" | tr -d '\n') entries), $(nproc) CPUs, best of $runs warm runs"
echo "pumicor: $($build/bin/lagfile_scan "$tree")"
declare -a names secs kbs
for entry in "${commands[@]}"; do
  names+=("${entry%%|*}")
  read -r s k <<<"$(measure "${entry#*|}")"
  secs+=("$s")
  kbs+=("$k")
done

printf "%-8s %9s %12s %12s %14s\n" tool "time (s)" "peak (MB)" "time/pumicor" "memory/pumicor"
for i in "${!names[@]}"; do
  awk -v n="${names[$i]}" -v s="${secs[$i]}" -v k="${kbs[$i]}" -v s0="${secs[0]}" -v k0="${kbs[0]}" \
    'BEGIN { printf "%-8s %9.2f %12.1f %12.2f %14.2f\n", n, s, k / 1024, (s0 > 0 ? s / s0 : 0), k / k0 }'
done
