#!/usr/bin/env python3
"""Writes the duplicate-search benchmark corpus: a deterministic tree of files whose contents
and layout depend only on the seed.

Categories: files of sizes no other file has; files of one size whose first 1024 bytes
differ; files of one size whose first 1024 bytes agree and whose tails differ; duplicate
groups of 2 to 6 copies; a few large files (a duplicate pair, a pair of equal size that
differs at the end, a lone one); hidden folders; application bundles, some of them copies of
each other. No empty files and no links, so that every peer tool sees the same thing.

With --kind small, a tree shaped like source trees, mail and caches instead: 300,000 files at
scale 1 in some 6,000 folders, nine in ten under 16 KB, sizes shared by many files (so most
heads are read), about 6,000 duplicate groups, files of one size whose heads agree and whose
tails differ, and one file in ten of 16 to 128 KB.

Usage: make-corpus.py OUT_DIR [--kind mixed|small] [--scale 1.0] [--seed 1]
"""
import argparse
import os
import random
import struct
import sys

POOL_SIZE = 64 << 20
MiB = 1 << 20


class Corpus:
    def __init__(self, root, seed, scale):
        self.root = root
        self.rng = random.Random(seed)
        self.scale = scale
        self.pool = random.Random(seed + 1).randbytes(POOL_SIZE)
        self.used_sizes = set()
        self.next_id = 0
        self.folders = []
        self.files = 0
        self.bytes = 0

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def size(self, low, high, unique=True):
        while True:
            s = int(self.rng.triangular(low, high, low + (high - low) * 0.15))
            if s not in self.used_sizes:
                if unique:
                    self.used_sizes.add(s)
                return s

    def contents(self, ident, size):
        """Bytes that begin with the identity, so different identities differ in their
        first 1024 bytes."""
        head = struct.pack("<QQ", ident, size)
        out = bytearray(head)
        offset = (ident * 7919) % (POOL_SIZE - 1)
        while len(out) < size:
            take = min(size - len(out), POOL_SIZE - offset)
            out += self.pool[offset:offset + take]
            offset = 0
        return bytes(out[:size])

    def folder(self):
        return self.rng.choice(self.folders)

    def write(self, folder, data):
        name = "f%06d.dat" % self.new_id()
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        self.files += 1
        self.bytes += len(data)
        return path

    def make_folders(self):
        count = max(8, int(220 * self.scale))
        for i in range(count):
            depth = self.rng.randint(1, 4)
            parts = ["d%03d" % i] + ["s%d" % self.rng.randint(0, 3) for _ in range(depth - 1)]
            if i % 25 == 0:
                parts.insert(1, ".hidden%d" % i)
            path = os.path.join(self.root, *parts)
            os.makedirs(path, exist_ok=True)
            self.folders.append(path)

    def unique_sizes(self, n):
        for _ in range(n):
            self.write(self.folder(), self.contents(self.new_id(), self.size(200, 60_000)))

    def equal_size_other_prefix(self, groups):
        for _ in range(groups):
            size = self.size(2_000, 100_000)
            for _ in range(self.rng.randint(2, 4)):
                self.write(self.folder(), self.contents(self.new_id(), size))

    def equal_prefix_other_tail(self, groups):
        for _ in range(groups):
            size = self.size(2_000, 100_000)
            base = bytearray(self.contents(self.new_id(), size))
            for _ in range(self.rng.randint(2, 3)):
                base[-8:] = struct.pack("<Q", self.new_id())
                self.write(self.folder(), bytes(base))

    def duplicates(self, groups):
        for _ in range(groups):
            size = self.size(500, 350_000)
            data = self.contents(self.new_id(), size)
            for _ in range(self.rng.randint(2, 6)):
                self.write(self.folder(), data)

    def large(self):
        big = self.contents(self.new_id(), self.size(int(250 * MiB * self.scale), int(260 * MiB * self.scale)))
        for _ in range(2):
            self.write(self.folder(), big)
        size = self.size(int(200 * MiB * self.scale), int(210 * MiB * self.scale))
        tail = bytearray(self.contents(self.new_id(), size))
        for _ in range(2):
            tail[-8:] = struct.pack("<Q", self.new_id())
            self.write(self.folder(), bytes(tail))
        self.write(self.folder(), self.contents(self.new_id(), self.size(int(200 * MiB * self.scale), int(210 * MiB * self.scale))))

    def bundles(self, count):
        made = []
        for i in range(count):
            path = os.path.join(self.folder(), "Tool%03d.app" % i)
            if made and i % 4 == 0:
                source = self.rng.choice(made)
                files = [(rel, data) for rel, data in source]
            else:
                files = [(os.path.join("Contents", "Resources", "r%02d" % k),
                          self.contents(self.new_id(), self.rng.randint(100, 40_000)))
                         for k in range(self.rng.randint(5, 25))]
                made.append(files)
            for rel, data in files:
                full = os.path.join(path, rel)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "wb") as f:
                    f.write(data)
                self.files += 1
                self.bytes += len(data)

    def small_folders(self, count):
        for i in range(count):
            parts = ["p%02d" % (i % 40), "d%04d" % i] + ["s%d" % self.rng.randint(0, 2)
                                                       for _ in range(self.rng.randint(0, 3))]
            if i % 50 == 0:
                parts.insert(1, ".cache%d" % i)
            path = os.path.join(self.root, *parts)
            os.makedirs(path, exist_ok=True)
            self.folders.append(path)

    def small_size(self):
        """Nine in ten under 16 KB, most of them a few KB; the rest up to 128 KB."""
        if self.rng.random() < 0.9:
            while True:
                size = int(self.rng.lognormvariate(7.8, 1.0))
                if 0 < size < 16_384:
                    return size
        return int(self.rng.uniform(16_384, 128 << 10))

    def small(self, files):
        """Files of shared sizes: distinct contents, duplicate groups, and equal heads with
        different tails."""
        written = 0
        while written < files:
            roll = self.rng.random()
            size = self.small_size()
            if roll < 0.04:  # a duplicate group of 2 to 5
                data = self.contents(self.new_id(), size)
                for _ in range(self.rng.randint(2, 5)):
                    self.write(self.folder(), data)
                    written += 1
            elif roll < 0.06 and size > 1024:  # heads agree, tails differ
                base = bytearray(self.contents(self.new_id(), size))
                for _ in range(self.rng.randint(2, 3)):
                    base[-8:] = struct.pack("<Q", self.new_id())
                    self.write(self.folder(), bytes(base))
                    written += 1
            else:
                self.write(self.folder(), self.contents(self.new_id(), size))
                written += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--kind", choices=("mixed", "small"), default="mixed")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if os.path.exists(args.out) and os.listdir(args.out):
        sys.exit("%s is not empty" % args.out)
    os.makedirs(args.out, exist_ok=True)
    c = Corpus(args.out, args.seed, args.scale)
    s = args.scale
    if args.kind == "small":
        c.small_folders(max(8, int(6_000 * s)))
        c.small(int(300_000 * s))
        c.bundles(max(4, int(20 * s)))
        print("corpus: %d files, %.2f GB in %s" % (c.files, c.bytes / 1e9, args.out))
        return
    c.make_folders()
    c.large()
    c.unique_sizes(int(30_000 * s))
    c.equal_size_other_prefix(int(3_500 * s))
    c.equal_prefix_other_tail(int(2_000 * s))
    c.duplicates(int(3_200 * s))
    c.bundles(max(4, int(40 * s)))
    print("corpus: %d files, %.2f GB in %s" % (c.files, c.bytes / 1e9, args.out))


if __name__ == "__main__":
    main()
