#!/usr/bin/env python3
"""Measures quillmere-bench-rename's run against perl rename (Debian package "rename") on copies of one tree.

    bench/compare_rename.py BENCH [--tree DIR] [--entries N]

Without --tree, a folder of N entries (default 10,000) is made: names in mixed scripts, some in NFD,
some near 200 bytes, a few folders. The tree is copied twice with `cp -a`; caches are warmed; the bench
renames one copy with `--prefix new_`, and `/usr/bin/rename 's/^/new_/' NAME...` (no shell, argument
lists split to fit the system's limit) renames the other. Both must end with the same names. Prints
the bench's own line, then `quillmere=S rename=T ratio=R` (the bench's run_seconds over rename's wall time).
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import time
import unicodedata

WORDS = ["photo", "notes", "Résumé", "café", "данные", "отчёт", "写真", "報告書", "Ελλάδα", "ملف", "naïve",
         "über", "日本語", "한국어", "file"]


def make_tree(root, entries):
    os.mkdir(root)
    rng = random.Random(7)
    made = set()
    while len(made) < entries:
        i = len(made)
        parts = [rng.choice(WORDS) for _ in range(rng.randint(1, 4))]
        name = "-".join(parts) + "-%05d" % i
        if i % 10 == 0:
            # Long names: padded to about 200 bytes.
            while len(name.encode()) < 190:
                name += "-" + rng.choice(WORDS)
        if i % 3 == 0:
            name = unicodedata.normalize("NFD", name)
        ext = rng.choice([".jpg", ".txt", ".tar.gz", ""])
        name = name.encode()[:200 - len(ext)].decode("utf-8", "ignore") + ext
        if name in made:
            continue
        made.add(name)
        path = os.path.join(root, name)
        if i % 50 == 0:
            os.mkdir(path)
        else:
            with open(path, "wb") as f:
                f.write(b"x" * (i % 100))


def visible(folder):
    return sorted(n for n in os.listdir(folder) if not n.startswith("."))


def chunks(names):
    # Keep each argument list well under the system's limit.
    limit = min(os.sysconf("SC_ARG_MAX"), 2 * 1024 * 1024) // 2
    chunk, size = [], 0
    for name in names:
        cost = len(os.fsencode(name)) + 1 + 8
        if chunk and size + cost > limit:
            yield chunk
            chunk, size = [], 0
        chunk.append(name)
        size += cost
    if chunk:
        yield chunk


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bench")
    parser.add_argument("--tree")
    parser.add_argument("--entries", type=int, default=10000)
    args = parser.parse_args()
    if not os.path.exists("/usr/bin/rename"):
        sys.exit("needs /usr/bin/rename: apt-get install rename")

    with tempfile.TemporaryDirectory() as work:
        tree = args.tree or os.path.join(work, "tree")
        if not args.tree:
            make_tree(tree, args.entries)
        ours, theirs = os.path.join(work, "ours"), os.path.join(work, "theirs")
        subprocess.run(["cp", "-a", "--", tree, ours], check=True)
        subprocess.run(["cp", "-a", "--", tree, theirs], check=True)
        names = visible(theirs)
        for folder in (ours, theirs):
            for name in visible(folder):
                os.lstat(os.path.join(folder, name))

        out = subprocess.run([args.bench, "--prefix", "new_", ours], stdout=subprocess.PIPE, check=True).stdout
        line = out.decode().strip().splitlines()[-1]
        print(line)
        fields = dict(item.split("=", 1) for item in line.split())
        quillmere = float(fields["run_seconds"])

        start = time.perf_counter()
        for chunk in chunks(names):
            subprocess.run(["/usr/bin/rename", "--", "s/^/new_/"] + chunk, cwd=theirs, check=True)
        perl = time.perf_counter() - start

        if visible(ours) != visible(theirs):
            sys.exit("the two copies end with different names")
        print("quillmere=%.3f rename=%.3f ratio=%.2f" % (quillmere, perl, quillmere / perl))


if __name__ == "__main__":
    main()
