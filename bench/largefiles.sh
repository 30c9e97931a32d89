#!/usr/bin/env bash
# Large File Cleaner scan against du -s, gdu and ncdu on a generated tree of over a million
# entries, warm cache, in one run. Prints each tool's median wall time and peak memory of
# $RUNS runs (tools alternating), and both as ratios to Pumicor; once on all processors, once
# with every tool on the first N (taskset, 2 unless told). Where the page cache may be dropped
# (root), the same two tables again with a cold cache: the median of $COLD_RUNS runs, the cache
# dropped before each. With --entries N, a tree of N entries instead (10 million, say), made
# once and kept: time and peak memory per entry there, against those of the default tree, show
# whether the scan grows faster than the tree. In bench/out it is made only where the file
# system has free inodes for it twice over (the machine is shared); a TREE given elsewhere (a
# file system of its own, see bench/tree-image.sh) needs them only once. Where neither holds, the
# run is skipped with a message.
# Usage: bench/largefiles.sh [--cpus N] [--no-cold] [--entries N] [TREE]
#   (default bench/out/largefiles-tree, or bench/out/largefiles-tree-N; generated when missing)
#   RUNS and COLD_RUNS (3 unless set) choose the number of rounds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
. "$here/cpus.sh"
cpus=2
cold=1
entries=
while [ $# -gt 0 ]; do
  case $1 in
    --cpus) cpus=$2; shift 2 ;;
    --entries) entries=$2; shift 2 ;;
    --no-cold) cold=0; shift ;;
    *) break ;;
  esac
done
tree=${1:-$here/out/largefiles-tree${entries:+-$entries}}
share=2 # the default place is shared with everything else on the file system
[ $# -ge 1 ] && share=1
runs=${RUNS:-3}
cold_runs=${COLD_RUNS:-$runs}
build=${BUILD_DIR:-$repo/build-bench}

for tool in du gdu ncdu /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps" >&2; exit 1; }
done

if [ ! -f "$tree/.entries" ]; then
  rm -rf "$tree"
  mkdir -p "$(dirname "$tree")"
  if [ -n "$entries" ]; then
    free=$(df --output=iavail "$(dirname "$tree")" | tail -1 | tr -d ' ')
    if [ "$free" -lt $((share * entries + 1000)) ]; then
      echo "skipped: a tree of $entries entries needs $entries inodes and $(dirname "$tree") has $free free; it is made only where $share times that many are free (bench/tree-image.sh makes a file system that holds it)"
      exit 0
    fi
    python3 "$here/make-largefiles-tree.py" --entries "$entries" "$tree"
  else
    python3 "$here/make-largefiles-tree.py" "$tree"
  fi
fi

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPUMICOR_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target largefiles_scan >/dev/null

# name, then the command
commands=(
  "pumicor|$build/bin/largefiles_scan $tree"
  "du -s|du -s $tree"
  "gdu|gdu --non-interactive --no-progress $tree"
  "ncdu|ncdu -0 -o /dev/null $tree"
)

du -s "$tree" >/dev/null # warm the cache

# The scan must find what find finds: every entry, and the sizes of all but folders, a file
# with several names once.
expected=$(find "$tree" -mindepth 1 -printf '%y %i %n %s\n' |
  awk '{ n++ } $1 != "d" && ($3 == 1 || !seen[$2]++) { s += $4 } END { printf "%d entries, %d bytes", n, s }')
found=$($build/bin/largefiles_scan "$tree")
case $found in
  "$expected;"*) ;;
  *) echo "the scan found \"$found\", find \"$expected\"" >&2; exit 1 ;;
esac

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

drop_caches() { sync && echo 3 2>/dev/null >/proc/sys/vm/drop_caches; }

table() { # $1: the command prefix that sets the affinity (empty: all processors); $2: cold; $3: runs
  local report i round s k
  local -a names times peaks
  report=$(mktemp)
  echo "pumicor: $($1 $build/bin/largefiles_scan "$tree")"
  for i in "${!commands[@]}"; do names+=("${commands[$i]%%|*}"); times[$i]=""; peaks[$i]=""; done
  # Tools take turns within each round, so that a change of the machine's load falls on all.
  for round in $(seq "${3:-$runs}"); do
    for i in "${!commands[@]}"; do
      [ -z "${2:-}" ] || drop_caches
      /usr/bin/time -o "$report" -f "%e %M" $1 ${commands[$i]#*|} >/dev/null 2>&1 || { echo "failed: ${commands[$i]#*|}" >&2; exit 1; }
      read -r s k < <(tail -1 "$report")
      times[$i]+="$s "
      peaks[$i]+="$k "
    done
  done
  rm -f "$report"
  local -a secs kbs
  for i in "${!commands[@]}"; do
    secs[$i]=$(tr ' ' '\n' <<<"${times[$i]}" | grep . | median)
    kbs[$i]=$(tr ' ' '\n' <<<"${peaks[$i]}" | grep . | median)
  done
  printf "%-8s %9s %12s %12s %14s %14s\n" tool "time (s)" "peak (MB)" "time/pumicor" "memory/pumicor" "us per entry"
  for i in "${!names[@]}"; do
    awk -v n="${names[$i]}" -v s="${secs[$i]}" -v k="${kbs[$i]}" -v s0="${secs[0]}" -v k0="${kbs[0]}" -v e="$count" \
      'BEGIN { printf "%-8s %9.2f %12.1f %12.2f %14.2f %14.3f\n", n, s, k / 1024, (s0 > 0 ? s / s0 : 0), k / k0, s * 1e6 / e }'
  done
}

count=$(tr -d '\n' <"$tree/.entries")
echo "tree: $tree ($count entries), median of $runs warm runs, tools alternating; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== all processors ($(nproc))"
table ""
list=$(first_cpus "$cpus")
echo
echo "== $cpus processors (taskset -c $list)"
table "taskset -c $list"
if [ "$cold" = 1 ] && [ -w /proc/sys/vm/drop_caches ]; then
  echo
  echo "== all processors ($(nproc)), cold cache: median of $cold_runs runs, the page cache dropped before each; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  table "" cold "$cold_runs"
  echo
  echo "== $cpus processors (taskset -c $list), cold cache: median of $cold_runs runs, the page cache dropped before each; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  table "taskset -c $list" cold "$cold_runs"
  du -s "$tree" >/dev/null # warm again for whoever measures next
fi
