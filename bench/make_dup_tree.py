#!/usr/bin/env python3
"""Builds a home-like folder tree for quillmere-bench-dupscan: about 25,000 files and 3 GB.

    bench/make_dup_tree.py DEST [--seed N] [--scale F]

Mostly small project files, documents, photos, music and a few videos, with a few thousand groups of
copies (Downloads, Backups, Desktop, shared assets), plus traps for a duplicate finder: files of equal
size with different content, large files that agree in their first and last 8 KiB but differ in the
middle, identical pairs on both sides of 1 MiB, and hard links. No hidden names, no symbolic links and
no folder deeper than 7 levels, so `jdupes -r -A` sees the same files as the Duplicate Finder.
Deterministic for a seed. DEST must not exist.
"""

import argparse
import os
import random
import sys

MIB = 1 << 20


class Tree:
    def __init__(self, root, rng):
        self.root = root
        self.rng = rng
        self.pool = rng.randbytes(64 * MIB)
        self.serial = 0
        self.files = []  # (relative path, size) of every original written
        self.bytes = 0
        self.count = 0

    def content(self, size):
        """Unique bytes: a serial-number header, then random-looking bytes from the pool."""
        self.serial += 1
        header = b"quillmere-fixture-%012d\n" % self.serial
        out = bytearray(header[:size])
        while len(out) < size:
            take = min(size - len(out), len(self.pool) - 4096)
            start = self.rng.randrange(0, len(self.pool) - take)
            out += self.pool[start:start + take]
        return bytes(out)

    def write(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "xb") as handle:
            handle.write(data)
        self.bytes += len(data)
        self.count += 1
        return relative

    def new_file(self, relative, size):
        self.write(relative, self.content(size))
        self.files.append((relative, size))
        return relative

    def copy(self, source, relative):
        with open(os.path.join(self.root, source), "rb") as handle:
            return self.write(relative, handle.read())


def lognormal(rng, median, sigma, low, high):
    return int(min(high, max(low, rng.lognormvariate(0, sigma) * median)))


def build(dest, seed, scale):
    rng = random.Random(seed)
    tree = Tree(dest, rng)
    n = lambda count: max(1, int(count * scale))

    # Source trees: many small files, a few assets above the minimum size, vendored copies.
    languages = ["py", "cpp", "h", "js", "ts", "rs", "go", "json", "md", "txt"]
    for p in range(n(45)):
        project = f"Projects/project{p:02d}"
        for i in range(n(300)):
            depth = rng.randint(0, 4)
            folders = "/".join(f"mod{rng.randint(0, 6)}" for _ in range(depth))
            name = f"file{i:04d}.{rng.choice(languages)}"
            size = lognormal(rng, 6000, 1.1, 200, 400_000)
            tree.new_file(f"{project}/src/{folders}/{name}".replace("//", "/"), size)
        for i in range(n(20)):
            tree.new_file(f"{project}/assets/asset{i:03d}.png", lognormal(rng, 180_000, 0.8, 20_000, 3 * MIB))

    # Documents: letters, sheets and PDFs in yearly folders.
    kinds = ["pdf", "docx", "xlsx", "txt", "pptx", "csv"]
    for i in range(n(5000)):
        year = rng.randint(2015, 2024)
        sub = rng.choice(["Work", "Personal", "Taxes", "School", "Archive/old"])
        size = lognormal(rng, 30_000, 1.2, 1_000, 12 * MIB)
        tree.new_file(f"Documents/{sub}/{year}/doc{i:05d}.{rng.choice(kinds)}", size)

    # Photos by year and month.
    for i in range(n(1200)):
        year, month = rng.randint(2016, 2024), rng.randint(1, 12)
        size = lognormal(rng, 450_000, 0.5, 120_000, 7 * MIB)
        tree.new_file(f"Pictures/{year}/{month:02d}/IMG_{i:05d}.jpg", size)

    # Music albums.
    for a in range(n(16)):
        for t in range(rng.randint(6, 14)):
            size = lognormal(rng, 1_500_000, 0.4, 600_000, 9 * MIB)
            tree.new_file(f"Music/Artist{a % 12:02d}/Album{a:02d}/track{t:02d}.mp3", size)

    # A few videos.
    for i in range(n(4)):
        tree.new_file(f"Videos/clip{i:02d}.mp4", lognormal(rng, 40 * MIB, 0.5, 20 * MIB, 100 * MIB))

    originals = list(tree.files)
    candidates = [(path, size) for path, size in originals if 100_000 <= size < 20 * MIB]

    # Copies: downloads of documents and photos, backup folders, desktop strays, shared assets.
    groups = 0
    places = ["Downloads", "Backups/laptop", "Backups/phone", "Desktop", "Documents/Inbox", "Projects/shared"]
    for path, size in rng.sample(candidates, n(2000)):
        copies = rng.choices([1, 2, 3, 4], weights=[80, 15, 4, 1])[0]
        stem, ext = os.path.splitext(os.path.basename(path))
        for c in range(copies):
            place = rng.choice(places)
            tree.copy(path, f"{place}/{stem}-{groups:05d}-{c}{ext}")
        groups += 1

    # A mirrored album and a mirrored photo month: whole folders copied.
    for path, size in originals:
        if path.startswith("Music/Artist03/") or path.startswith("Pictures/2019/07/"):
            tree.copy(path, "Backups/mirror/" + path)

    # Traps. Equal sizes, different contents.
    for i in range(n(300)):
        size = lognormal(rng, 200_000, 0.8, 100_000, 20 * MIB)
        for j in range(rng.randint(2, 3)):
            tree.new_file(f"Downloads/same-size/s{i:04d}-{j}.bin", size)
    # Large files that agree in their first and last 8 KiB and differ only in the middle.
    for i in range(n(60)):
        size = lognormal(rng, 2 * MIB, 0.6, MIB + 1, 40 * MIB)
        data = bytearray(tree.content(size))
        tree.write(f"Downloads/edges/e{i:04d}-a.bin", bytes(data))
        data[size // 2] ^= 0xFF
        tree.write(f"Downloads/edges/e{i:04d}-b.bin", bytes(data))
    # Identical pairs on both sides of the 1 MiB full-read limit.
    for i in range(n(20)):
        for size in (MIB - 1, MIB, MIB + 1):
            original = tree.new_file(f"Downloads/limits/l{i:03d}-{size}.bin", size)
            tree.copy(original, f"Backups/limits/l{i:03d}-{size}.bin")
    # Hard links: one file, several names; never duplicates of themselves.
    for i, (path, size) in enumerate(rng.sample(candidates, n(60))):
        link = os.path.join(dest, f"Links/hard{i:03d}{os.path.splitext(path)[1]}")
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.link(os.path.join(dest, path), link)

    return tree


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dest")
    parser.add_argument("--seed", type=int, default=8)
    parser.add_argument("--scale", type=float, default=1.0)
    args = parser.parse_args()
    if os.path.exists(args.dest):
        sys.exit(f"{args.dest} exists")
    tree = build(args.dest, args.seed, args.scale)
    print(f"files={tree.count} bytes={tree.bytes}")


if __name__ == "__main__":
    main()
