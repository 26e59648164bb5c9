#!/usr/bin/env python3
"""Builds a home-like folder for quillmere-bench-cleanupscan: about 100,000 files and 2 GB.

    bench/make_cleanup_home.py DEST [--seed N] [--scale F]

Browser and package caches under .cache, old and new downloads, deep Documents with a .git and a
node_modules, a Desktop, a few hundred empty folders, a home Trash with .trashinfo files, and a
.config/user-dirs.dirs naming the usual folders. Deterministic for a seed. DEST must not exist.
"""

import argparse
import os
import random
import sys
import time

MIB = 1 << 20


class Home:
    def __init__(self, root, rng, scale):
        self.root = root
        self.rng = rng
        self.scale = scale
        self.pool = rng.randbytes(8 * MIB)
        self.files = 0
        self.bytes = 0

    def write(self, relative, size, age_days=0):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            left = size
            while left > 0:
                chunk = min(left, len(self.pool))
                start = self.rng.randrange(0, len(self.pool) - chunk + 1)
                out.write(self.pool[start:start + chunk])
                left -= chunk
        if age_days:
            stamp = time.time() - age_days * 86400
            os.utime(path, (stamp, stamp))
        self.files += 1
        self.bytes += size

    def many(self, folder, count, low, high, depth=3, fan=8):
        for i in range(int(count * self.scale)):
            parts = [f"d{self.rng.randrange(fan)}" for _ in range(self.rng.randrange(depth + 1))]
            self.write(os.path.join(folder, *parts, f"f{i:06d}.bin"), self.rng.randrange(low, high))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dest")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--scale", type=float, default=1.0)
    args = parser.parse_args()
    if os.path.exists(args.dest):
        sys.exit(f"{args.dest} exists")
    home = Home(args.dest, random.Random(args.seed), args.scale)

    os.makedirs(os.path.join(args.dest, ".config"))
    with open(os.path.join(args.dest, ".config", "user-dirs.dirs"), "w") as out:
        for key, name in (("DESKTOP", "Desktop"), ("DOCUMENTS", "Documents"), ("DOWNLOAD", "Downloads"),
                          ("MUSIC", "Music"), ("PICTURES", "Pictures"), ("VIDEOS", "Videos")):
            out.write(f'XDG_{key}_DIR="$HOME/{name}"\n')

    home.many(".cache/google-chrome/Default/Cache/Cache_Data", 30000, 1000, 40000, depth=1)
    home.many(".cache/chromium/Default/Code Cache/js", 8000, 500, 20000, depth=1)
    home.many(".cache/mozilla/firefox/abc.default/cache2/entries", 15000, 1000, 30000, depth=0)
    home.many(".cache/yarn/v6", 15000, 200, 8000, depth=4)
    home.many(".npm/_cacache/content-v2/sha512", 10000, 200, 10000, depth=2)

    for i in range(int(300 * home.scale)):
        age = 45 + home.rng.randrange(400) if i % 2 else home.rng.randrange(20)
        home.write(f"Downloads/file{i:04d}.{home.rng.choice(['zip', 'pdf', 'dmg', 'iso'])}",
                   home.rng.randrange(100_000, 3_000_000), age)
    home.many("Documents/projects", 12000, 100, 30000, depth=6)
    home.many("Documents/projects/app/.git/objects", 3000, 100, 5000, depth=1)
    home.many("Documents/projects/app/node_modules", 4000, 100, 5000, depth=3)
    home.many("Desktop", 200, 1000, 200000, depth=1)
    for i in range(int(400 * home.scale)):
        parts = [f"e{home.rng.randrange(6)}" for _ in range(1 + home.rng.randrange(5))]
        os.makedirs(os.path.join(args.dest, "Documents", "empty", *parts, f"x{i}"), exist_ok=True)
    os.makedirs(os.path.join(args.dest, ".local/share/Trash/info"))
    for i in range(int(2000 * home.scale)):
        name = f"trashed{i:05d}.txt"
        home.write(f".local/share/Trash/files/{name}", home.rng.randrange(100, 50000))
        with open(os.path.join(args.dest, ".local/share/Trash/info", name + ".trashinfo"), "w") as out:
            out.write(f"[Trash Info]\nPath=/home/user/{name}\nDeletionDate=2026-01-01T00:00:00\n")

    print(f"files={home.files} bytes={home.bytes}")


if __name__ == "__main__":
    main()
