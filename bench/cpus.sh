# Sourced by the bench scripts: `--cpus N` runs every tool a second time, under the same
# affinity: the first N processors this shell may use (2 unless told).
first_cpus() { # prints the first $1 processors of this process's affinity, comma-separated
  python3 -c 'import os, sys; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])))' "$1"
}
command -v taskset >/dev/null || { echo "missing taskset (package util-linux): run scripts/install-deps" >&2; exit 1; }
