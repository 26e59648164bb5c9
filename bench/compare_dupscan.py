#!/usr/bin/env python3
"""Measures quillmere-bench-dupscan against `jdupes -r` on one tree, side by side, and compares groups.

    bench/compare_dupscan.py BENCH TREE [--min-size BYTES] [--runs N]

Both tools see the same files: jdupes runs with -A (no hidden names, which the Duplicate Finder skips)
and -X size+=: for the same minimum size. Each is run once to warm the caches, then N times in turn;
the wall-clock medians and minimums and their ratios are printed, and the range of each one's peak
resident memory over the runs, measured by GNU time (`/usr/bin/time -f %M`, Debian package `time`):
a process started straight from Python would be charged Python's own memory as well. Groups
are compared as sets of files by device and inode, so the name a hard link is listed under does not
matter; every group of ours is checked byte by byte, so a false group is reported.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def groups_of(output):
    groups, current = [], []
    for line in output.split(b"\n"):
        if line.startswith(b"groups="):
            continue
        if line:
            current.append(line)
        elif current:
            groups.append(current)
            current = []
    if current:
        groups.append(current)
    return groups


def by_inode(groups):
    result = set()
    for group in groups:
        result.add(frozenset((os.lstat(p).st_dev, os.lstat(p).st_ino) for p in group))
    return result


def same_bytes(paths):
    first = open(paths[0], "rb").read()
    return all(open(p, "rb").read() == first for p in paths[1:])


def timed(command):
    """Wall-clock seconds, peak RSS in KiB, and standard output of one run."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        start = time.perf_counter()
        out = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, check=True).stdout
        seconds = time.perf_counter() - start
        return seconds, int(report.read().split()[-1]), out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bench")
    parser.add_argument("tree")
    parser.add_argument("--min-size", type=int, default=102400)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()

    ours = [args.bench, "--min-size", str(args.min_size), args.tree]
    theirs = ["jdupes", "-r", "-A", "-X", f"size+=:{args.min_size}", args.tree]

    timed(ours)
    timed(theirs)
    our_times, their_times, our_rss, their_rss = [], [], [], []
    for _ in range(args.runs):
        seconds, rss, _ = timed(ours)
        our_times.append(seconds)
        our_rss.append(rss)
        seconds, rss, _ = timed(theirs)
        their_times.append(seconds)
        their_rss.append(rss)

    _, _, our_list = timed([args.bench, "--list", "--min-size", str(args.min_size), args.tree])
    _, _, their_list = timed(theirs)
    our_groups, their_groups = groups_of(our_list), groups_of(their_list)
    ours_set, theirs_set = by_inode(our_groups), by_inode(their_groups)
    false_groups = sum(1 for group in our_groups if not same_bytes(group))

    print(our_list.strip().split(b"\n")[-1].decode())
    for name, times, rss in (("quillmere", our_times, our_rss), ("jdupes", their_times, their_rss)):
        print(f"{name:10s} median {statistics.median(times):.3f}s  min {min(times):.3f}s  "
              f"runs {' '.join(f'{t:.2f}' for t in times)}  "
              f"peak RSS {min(rss) / 1024:.1f}-{max(rss) / 1024:.1f} MiB")
    print(f"ratio median {statistics.median(our_times) / statistics.median(their_times):.2f}  "
          f"min {min(our_times) / min(their_times):.2f}")
    print(f"groups quillmere {len(ours_set)} jdupes {len(theirs_set)}  only quillmere {len(ours_set - theirs_set)}"
          f"  only jdupes {len(theirs_set - ours_set)}  false groups {false_groups}")
    return 0 if ours_set == theirs_set and false_groups == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
