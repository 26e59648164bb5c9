#!/usr/bin/env python3
"""Builds an App Manager benchmark fixture.

DIR/Applications: application bundles (some in vendor folders, XML and binary Info.plist files, a few
files hard-linked between bundles); DIR/home/Library: Library items of a share of the apps plus
leftovers of removed ones, filling the identifier folders up to the requested number of entries.

Usage: make_app_fixture.py DIR [--apps 300] [--megabytes 1024] [--items-per-app 0] [--entries 5000]
With --items-per-app K every app gets K Library items (the uninstall benchmark uses 100 apps, 5 items).
"""

import argparse
import os
import plistlib
import random

FOLDERS = ["Caches", "Application Support", "Containers", "Group Containers", "HTTPStorages", "WebKit"]


def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    block = b"\x5a" * 65536
    with open(path, "wb") as out:
        left = size
        while left > 0:
            out.write(block[: min(left, len(block))])
            left -= len(block)


def item(library, folder, name, size):
    path = os.path.join(library, folder, name)
    if folder == "HTTPStorages" and name.endswith(".binarycookies"):
        write(path, size)
    else:
        write(os.path.join(path, "data.bin"), size)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--apps", type=int, default=300)
    parser.add_argument("--megabytes", type=int, default=1024)
    parser.add_argument("--items-per-app", type=int, default=0)
    parser.add_argument("--entries", type=int, default=5000)
    args = parser.parse_args()

    random.seed(7)
    root = os.path.join(args.dir, "Applications")
    library = os.path.join(args.dir, "home", "Library")
    os.makedirs(root, exist_ok=True)
    os.makedirs(os.path.join(library, "Preferences"), exist_ok=True)
    per_app = args.megabytes * 1024 * 1024 // max(args.apps, 1)
    entries = 0
    shared = None
    for index in range(args.apps):
        name = "App%03d" % index
        ident = "com.vendor%02d.app%03d" % (index % 40, index)
        parent = os.path.join(root, "Vendor%02d" % (index % 20)) if index % 5 == 0 else root
        bundle = os.path.join(parent, name + ".app")
        contents = os.path.join(bundle, "Contents")
        os.makedirs(os.path.join(contents, "MacOS"), exist_ok=True)
        info = {"CFBundleName": name, "CFBundleIdentifier": ident, "CFBundleShortVersionString": "1.%d" % index}
        form = plistlib.FMT_BINARY if index % 2 else plistlib.FMT_XML
        with open(os.path.join(contents, "Info.plist"), "wb") as out:
            plistlib.dump(info, out, fmt=form)
        write(os.path.join(contents, "MacOS", name), per_app // 2)
        for part in range(4):
            write(os.path.join(contents, "Resources", "part%d.bin" % part), per_app // 8)
        # Every tenth bundle shares one file with the bundle before it.
        if shared and index % 10 == 0:
            os.link(shared, os.path.join(contents, "Resources", "shared.bin"))
        shared = os.path.join(contents, "MacOS", name)

        items = args.items_per_app if args.items_per_app else (3 if index % 3 == 0 else 0)
        for k in range(items):
            if k < len(FOLDERS):
                item(library, FOLDERS[k], ident if FOLDERS[k] != "Application Support" else name, 20000 + k * 4096)
            else:
                write(os.path.join(library, "Preferences", ident + ".plist"), 3000)
            entries += 1

    leftover = 0
    while entries < args.entries:
        folder = FOLDERS[leftover % len(FOLDERS)]
        ident = "org.removed%03d.tool%d" % (leftover // 12, leftover % 12)
        if folder == "HTTPStorages":
            ident += ".binarycookies"
        elif folder == "Group Containers":
            ident = "ABCDE12345." + ident
        elif folder == "Application Support" and leftover % 4 == 0:
            ident = "Removed Tool %d" % leftover
        item(library, folder, ident, 2048 + (leftover % 7) * 1024)
        leftover += 1
        entries += 1
    print("apps=%d library_entries=%d" % (args.apps, entries))


if __name__ == "__main__":
    main()
