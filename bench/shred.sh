#!/usr/bin/env bash
# The bundle's erase tool, one pass, against `shred -n 1 -u` and, for the write rate,
# `dd if=/dev/zero` of the same size, in one run: a 2 GiB file and 20,000 small files.
# Each small file is erased by a process of its own, as the File Shredder runs the tool; the
# same tree is also erased by one process each (srm -r, shred through xargs).
# Prints wall times and each as a ratio to srm's, once on all processors and once with every
# tool on the first N (taskset, 2 unless told). Files live in bench/out/ (ignored by git).
# Usage: bench/shred.sh [--cpus N] [SIZE_MIB] [SMALL_FILES]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
. "$here/cpus.sh"
cpus=2
if [ "${1:-}" = --cpus ]; then cpus=$2; shift 2; fi
size_mib=${1:-2048}
count=${2:-20000}
out=$here/out/shred
build=${BUILD_DIR:-$repo/build-bench}

for tool in shred dd xargs; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps" >&2; exit 1; }
done
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPUMICOR_TESTS=OFF >/dev/null
cmake --build "$build" --target srm >/dev/null
srm=$build/libexec/pumicor/srm

rm -rf "$out"
mkdir -p "$out"

seconds() { # runs the command, prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk "BEGIN{printf \"%.2f\", $end - $start}"
}

big_file() { # writes $out/big with data already on the disk, not timed
  dd if=/dev/urandom of="$out/big" bs=4M count=$((size_mib / 4)) conv=fdatasync status=none
}

small_tree() { # $count files of 4 KiB in 100 folders, not timed
  python3 - "$out/small" "$count" <<'EOF'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
block = os.urandom(4096)
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i % 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%05d" % i), "wb") as f:
        f.write(block)
EOF
  sync
}

each_file() { # runs "$@ FILE" once per small file
  find "$out/small" -type f -print0 | while IFS= read -r -d '' f; do "$@" "$f"; done
}

ratio() { awk "BEGIN{printf \"%.2f\", $1 / $2}"; }

table() { # "$@": the command prefix that sets the affinity (none: all processors)
  local pin=("$@")
  echo "$(df -T "$out" | awk 'NR==2{print $2}') at $out; ${size_mib} MiB file, $count small files"

  big_file; t_srm=$(seconds "${pin[@]}" "$srm" -s -- "$out/big")
  big_file; t_shred=$(seconds "${pin[@]}" shred -n 1 -u -- "$out/big")
  rm -f "$out/big"; t_dd=$(seconds "${pin[@]}" dd if=/dev/zero of="$out/big" bs=4M count=$((size_mib / 4)) conv=fdatasync status=none)
  rm -f "$out/big"
  echo
  printf "%-32s %8s %10s %12s\n" "large file" seconds "MiB/s" "x srm time"
  printf "%-32s %8s %10.0f %12s\n" "srm -s" "$t_srm" "$(ratio "$size_mib" "$t_srm")" 1.00
  printf "%-32s %8s %10.0f %12s\n" "shred -n 1 -u" "$t_shred" "$(ratio "$size_mib" "$t_shred")" "$(ratio "$t_shred" "$t_srm")"
  printf "%-32s %8s %10.0f %12s\n" "dd if=/dev/zero (write only)" "$t_dd" "$(ratio "$size_mib" "$t_dd")" "$(ratio "$t_dd" "$t_srm")"
  echo "srm's write rate is $(ratio "$t_dd" "$t_srm") x dd's"

  small_tree; t_srm_each=$(seconds each_file "${pin[@]}" "$srm" -s --)
  rm -rf "$out/small"; small_tree; t_shred_each=$(seconds each_file "${pin[@]}" shred -n 1 -u --)
  rm -rf "$out/small"; small_tree; t_srm_r=$(seconds "${pin[@]}" "$srm" -sr -- "$out/small")
  rm -rf "$out/small"; small_tree
  t_shred_x=$(seconds "${pin[@]}" sh -c 'find "$1" -type f -print0 | xargs -0 shred -n 1 -u --' sh "$out/small")
  rm -rf "$out/small"
  echo
  printf "%-32s %8s %12s\n" "$count small files" seconds "x srm time"
  printf "%-32s %8s %12s\n" "srm -s, a process per file" "$t_srm_each" 1.00
  printf "%-32s %8s %12s\n" "shred -n 1 -u, a process per file" "$t_shred_each" "$(ratio "$t_shred_each" "$t_srm_each")"
  printf "%-32s %8s %12s\n" "srm -sr, one process" "$t_srm_r" "$(ratio "$t_srm_r" "$t_srm_each")"
  printf "%-32s %8s %12s\n" "shred -n 1 -u through xargs" "$t_shred_x" "$(ratio "$t_shred_x" "$t_srm_each")"
}

echo "== all processors ($(nproc))"
table
list=$(first_cpus "$cpus")
echo
echo "== $cpus processors (taskset -c $list)"
table taskset -c "$list"
rm -rf "$out"
