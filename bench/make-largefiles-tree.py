#!/usr/bin/env python3
"""Generates the Large File Cleaner's benchmark tree: over a million entries in a wide
part (one folder of 100,000 files), a deep part (chains of folders 250 levels down) and a
bulk part shaped like a home folder. Files are empty or tiny, so the tree costs inodes,
not space. With --entries N, a tree of N entries shaped like the bulk part alone (folders of
100 files, 100 folders to a parent), to see the scan's time and memory per entry as trees grow.
Usage: make-largefiles-tree.py [--entries N] FOLDER (must not exist yet)."""

import os
import random
import sys

def files(folder, count, rng):
    for i in range(count):
        fd = os.open(os.path.join(folder, f"f{i:06d}.dat"), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        if rng.random() < 0.1:  # one file in ten holds a few bytes, so sizes differ
            os.write(fd, b"x" * rng.randint(1, 200))
        os.close(fd)
    return count

def bulk(root, wanted, rng):
    """Entries below root, as many as wanted: folders of 100 files, 100 folders a parent."""
    entries = 0
    top = 0
    while entries < wanted:
        parent = os.path.join(root, f"t{top:04d}")
        os.mkdir(parent)
        entries += 1
        for f in range(100):
            if entries >= wanted:
                break
            folder = os.path.join(parent, f"d{f:02d}")
            os.mkdir(folder)
            entries += 1 + files(folder, min(100, wanted - entries - 1), rng)
        top += 1
    return entries

def main():
    args = sys.argv[1:]
    wanted = None
    if len(args) == 3 and args[0] == "--entries":
        wanted = int(args[1])
        args = args[2:]
    if len(args) != 1:
        sys.exit("usage: make-largefiles-tree.py [--entries N] FOLDER")
    root = args[0]
    os.makedirs(root)
    rng = random.Random(1)
    if wanted is not None:
        entries = bulk(root, wanted - 1, rng)  # the marker is one
        with open(os.path.join(root, ".entries"), "w") as marker:
            marker.write(f"{entries + 1}\n")
        print(f"{root}: {entries + 1} entries")
        return
    entries = 0

    wide = os.path.join(root, "wide", "files100k")
    os.makedirs(wide)
    entries += 2 + files(wide, 100_000, rng)

    for chain in range(20):
        folder = os.path.join(root, "deep", f"chain{chain:02d}")
        os.makedirs(folder)
        entries += 1
        for level in range(250):
            entries += files(folder, 20, rng)
            folder = os.path.join(folder, f"level{level:03d}")
            os.mkdir(folder)
            entries += 1
    entries += 1

    for a in range(20):
        for b in range(20):
            for c in range(20):
                folder = os.path.join(root, "bulk", f"a{a:02d}", f"b{b:02d}", f"c{c:02d}")
                os.makedirs(folder)
                entries += files(folder, 100, rng)
            entries += 20 + 1
        entries += 1
    entries += 1

    with open(os.path.join(root, ".entries"), "w") as marker:
        marker.write(f"{entries + 1}\n")
    print(f"{root}: {entries + 1} entries")

if __name__ == "__main__":
    main()
