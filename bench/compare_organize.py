#!/usr/bin/env python3
"""Measures an Organizer run (quillmere-bench-organize --run) against /bin/mv on the same files.

    bench/compare_organize.py BENCH [--files N]

Builds one Downloads folder of N files (every built-in rule plus files no rule takes) in three
scratch homes. The bench organizes the first; the second gets one `/bin/mv -n -- FILE DEST/` per
matched file, the third one `mv -n -t DEST --` per destination with the names through `xargs -0`
(destinations made first in both). The first two homes must end identical. Prints the bench's own
line, then "quillmere=S mv=T ratio=R batched=B batched_ratio=Q" (Q compares the bench's
worker_seconds with B).
"""

import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import time

# (share of the files, name pattern, destination under home or None)
KINDS = [
    (25, "photo_{:05d}.jpg", "Pictures"),
    (20, "report_{:05d}.pdf", "Documents"),
    (5, "clip_{:05d}.mp4", "Videos"),
    (10, "song_{:05d}.mp3", "Music"),
    (10, "backup_{:05d}.tar.gz", "Documents/Archives"),
    (10, "Screenshot {:05d}.tiff", "Pictures/Screenshots"),
    (20, "data_{:05d}.bin", None),
]


def plan(count):
    total_share = sum(k[0] for k in KINDS)
    files, index = [], 0
    for share, pattern, dest in KINDS:
        for _ in range(count * share // total_share):
            files.append((pattern.format(index), dest, index % 4096))
            index += 1
    return files


def build(home, files):
    downloads = os.path.join(home, "Downloads")
    os.makedirs(downloads)
    for name, _, size in files:
        with open(os.path.join(downloads, name), "wb") as f:
            f.write(b"q" * size)


def snapshot(home):
    result = {}
    for root, dirs, names in os.walk(home):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                result[os.path.relpath(path, home)] = hashlib.sha1(f.read()).hexdigest()
        for d in dirs:
            result[os.path.relpath(os.path.join(root, d), home) + "/"] = "folder"
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bench")
    parser.add_argument("--files", type=int, default=10000)
    args = parser.parse_args()

    files = plan(args.files)
    with tempfile.TemporaryDirectory(prefix="quillmere-organize-") as scratch:
        homes = [os.path.join(scratch, n) for n in ("bench", "mv", "batched")]
        for home in homes:
            build(home, files)
        data = os.path.join(scratch, "data")
        os.makedirs(data)

        env = dict(os.environ, HOME=homes[0], XDG_CONFIG_HOME=os.path.join(homes[0], ".config"),
                   XDG_DATA_HOME=data)
        out = subprocess.run([args.bench, "--run", os.path.join(homes[0], "Downloads")], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout.decode()
        line = out.strip().splitlines()[-1]
        print(line)
        fields = dict(part.split("=") for part in line.split())

        destinations = sorted({d for _, d, _ in files if d})
        for home in homes[1:]:
            for d in destinations:
                os.makedirs(os.path.join(home, d), exist_ok=True)

        start = time.perf_counter()
        for name, dest, _ in files:
            if dest:
                subprocess.run(["/bin/mv", "-n", "--", os.path.join(homes[1], "Downloads", name),
                                os.path.join(homes[1], dest) + "/"], check=True)
        mv_seconds = time.perf_counter() - start

        start = time.perf_counter()
        for d in destinations:
            names = b"\0".join(os.fsencode(os.path.join(homes[2], "Downloads", n)) for n, dest, _ in files
                               if dest == d)
            subprocess.run(["/usr/bin/xargs", "-0", "/bin/mv", "-n", "-t", os.path.join(homes[2], d), "--"],
                           input=names, check=True)
        batched_seconds = time.perf_counter() - start

        if snapshot(homes[0]) != snapshot(homes[1]) or snapshot(homes[1]) != snapshot(homes[2]):
            print("homes differ after the runs", file=sys.stderr)
            return 1

        quillmere = float(fields["run_seconds"])
        worker = float(fields["worker_seconds"])
        print("quillmere={:.3f} mv={:.3f} ratio={:.3f} batched={:.3f} batched_ratio={:.3f}".format(
            quillmere, mv_seconds, quillmere / mv_seconds, batched_seconds, worker / batched_seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
