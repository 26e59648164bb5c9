#!/usr/bin/env python3
"""Builds an App Manager benchmark fixture laid out as a Linux machine.

DIR/home is the home: a Flatpak user installation in .local/share/flatpak, AppImages in Applications,
AppImages and .local/bin (some with a launcher in .local/share/applications), data of the installed apps
and leftovers of removed ones in ~/.var/app and the XDG cache, config, data and state folders, beside the
desktop's own short-named entries. DIR/system-flatpak is a second installation standing in for
/var/lib/flatpak, DIR/Applications holds ".app" bundles (none unless --apps). DIR/usr/share holds the
system's desktop entries (applications/) and AppStream files (metainfo/, appdata/) of packaged apps, with
their translations, at the sizes a distribution installs them. An AppImage is shaped as a real one (an ELF
runtime, then a SquashFS image holding its desktop entry and AppStream file) where `mksquashfs` is installed.

With --flatpak real (the default where `flatpak` is installed) the apps are built and installed by flatpak
itself, offline, from a local repository in DIR/flatpak-build, so `flatpak list` reads the same fixture
(every flatpak call runs with HOME and XDG_* inside DIR; FLATPAK_USER_DIR points at DIR/system-flatpak for
the second installation). --flatpak hand lays the deployments out by hand (seconds, no flatpak needed).

With --downloads N the XDG download folder (~/Downloads) holds N ordinary files of the kinds a browser leaves
there (documents, archives, pictures, a few programs that are no AppImage) and --download-appimages M AppImages
as downloaded, none of them with a launcher.

Usage: make_app_fixture.py DIR [--flatpaks 200] [--appimages 50] [--entries 2000] [--apps 0]
                               [--megabytes 200] [--items-per-app 0] [--flatpak real|hand]
                               [--desktop-entries 200] [--metainfo 300]
                               [--downloads 0] [--download-appimages 0]
The uninstall benchmark uses --flatpaks 0 --appimages 0 --apps 100 --items-per-app 5 --megabytes 100.
"""

import argparse
import os
import plistlib
import random
import shutil
import subprocess
import zlib
import struct

DATA_FOLDERS = [".var/app", ".cache", ".config", ".local/share", ".local/state"]
DESKTOP_OWN = ["htop", "fontconfig", "keyrings", "gtk-3.0", "dconf", "pulse", "mime", "icons", "Trash",
               "recently-used.xbel", "nautilus", "gnome-shell", "systemd", "autostart", "vlc", "git"]


def write(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    block = b"\x5a" * 65536
    with open(path, "wb") as out:
        left = size
        while left > 0:
            out.write(block[: min(left, len(block))])
            left -= len(block)


def text(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(content)


def png(side, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * side for _ in range(side))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def desktop_entry(name, exec_line, icon, categories):
    return ("[Desktop Entry]\nType=Application\nName=%s\nExec=%s\nIcon=%s\nCategories=%s\n"
            % (name, exec_line, icon, categories))


def metainfo(app_id, version):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<component type="desktop-application">\n  <id>%s</id>\n'
            '  <releases>\n    <release version="%s" date="2026-01-01"/>\n'
            '    <release version="0.1" date="2020-01-01"/>\n  </releases>\n</component>\n' % (app_id, version))


LANGUAGES = ["ar", "be", "bg", "ca", "cs", "da", "de", "el", "en_GB", "eo", "es", "et", "eu", "fi", "fr", "gl",
             "he", "hr", "hu", "id", "it", "ja", "ka", "ko", "lt", "nb", "nl", "pl", "pt", "pt_BR", "ro", "ru",
             "sk", "sl", "sr", "sv", "tr", "uk", "vi", "zh_CN", "zh_TW"]
WRAPPERS = ["", "", "", "env GTK_USE_PORTAL=1 ", "/usr/bin/", "sh -c "]


def system_desktop_entry(index):
    """A distribution's desktop entry, translated as packages ship them."""
    name = "Packaged Tool %03d" % index
    lines = ["[Desktop Entry]", "Type=Application", "Name=%s" % name]
    lines += ["Name[%s]=%s (%s)" % (lang, name, lang) for lang in LANGUAGES]
    lines += ["Comment=Does the work of tool number %d" % index]
    lines += ["Comment[%s]=Does the work of tool number %d in %s" % (lang, index, lang) for lang in LANGUAGES]
    lines += ["Exec=%spackaged-tool%03d %%U" % (WRAPPERS[index % len(WRAPPERS)], index),
              "Icon=packaged-tool%03d" % index, "Categories=Utility;", "Keywords=tool;work;", ""]
    return "\n".join(lines)


def system_metainfo(component_id, launchable):
    """An AppStream file as a package installs it: a translated description, screenshots, releases."""
    parts = ['<?xml version="1.0" encoding="UTF-8"?>', '<component type="desktop-application">',
             "  <id>%s</id>" % component_id, "  <metadata_license>CC0-1.0</metadata_license>",
             "  <name>%s</name>" % component_id.split(".")[-1]]
    parts += ['  <name xml:lang="%s">%s</name>' % (lang, component_id.split(".")[-1]) for lang in LANGUAGES]
    parts.append("  <description>")
    for paragraph in range(3):
        parts.append("    <p>Paragraph %d tells what the application does and why one would use it.</p>" % paragraph)
        parts += ['    <p xml:lang="%s">Paragraph %d, translated into %s.</p>' % (lang, paragraph, lang)
                  for lang in LANGUAGES]
    parts.append("  </description>")
    parts.append('  <launchable type="desktop-id">%s.desktop</launchable>' % launchable)
    parts.append("  <screenshots>")
    parts += ['    <screenshot><image>https://example.org/shot%d.png</image></screenshot>' % n for n in range(3)]
    parts.append("  </screenshots>")
    parts.append("  <releases>")
    parts += ['    <release version="1.%d" date="2025-%02d-01"/>' % (n, n % 12 + 1) for n in range(10, 0, -1)]
    parts.append("  </releases>")
    parts.append("</component>\n")
    return "\n".join(parts)


def system_apps(base, entries, metainfos):
    share = os.path.join(base, "usr", "share")
    for index in range(entries):
        text(os.path.join(share, "applications", "org.packaged%02d.Tool%03d.desktop" % (index % 30, index)),
             system_desktop_entry(index))
    for index in range(metainfos):
        # Most describe an app with a desktop entry; the rest are add-ons, fonts and older appdata files.
        component = "org.packaged%02d.Tool%03d" % (index % 30, index)
        folder = "appdata" if index % 6 == 5 else "metainfo"
        suffix = ".appdata.xml" if folder == "appdata" else ".metainfo.xml"
        text(os.path.join(share, folder, component + suffix), system_metainfo(component, component))


def runtime_with_magic(elf, image_type=2):
    """An ELF program marked as an AppImage runtime: "AI" and the image type in the ELF header's padding."""
    return elf[:8] + b"AI" + bytes([image_type]) + elf[11:]


def downloads(home, files, appimages, payload):
    """A download folder: ordinary files of every kind beside AppImages run from where the browser put them."""
    folder = os.path.join(home, "Downloads")
    os.makedirs(folder, exist_ok=True)
    kinds = [".pdf", ".zip", ".jpg", ".png", ".tar.gz", ".deb", ".odt", ".mp3", ".txt", ""]
    with open("/bin/true", "rb") as runtime:
        elf = runtime.read()
    for index in range(files):
        path = os.path.join(folder, "download-%03d%s" % (index, kinds[index % len(kinds)]))
        if index % 25 == 9:
            # A program that is no AppImage: an ELF header without the mark.
            with open(path, "wb") as out:
                out.write(elf)
            os.chmod(path, 0o755)
        else:
            write(path, 200 + (index * 7919) % 200000)
    for index in range(appimages):
        name = "Fetched%02d" % index
        path = os.path.join(folder, "%s-%d.%d.0-linux-x86_64.AppImage" % (name, index % 3, index))
        appimage(path, name, "io.fetched.%s" % name, payload)
        os.chmod(path, 0o755)


def appimage(path, name, app_id, payload):
    """An ELF runtime followed by a SquashFS image of the AppDir, as appimagetool lays one out."""
    squash = shutil.which("mksquashfs")
    if not squash:
        write(path, payload)
        return
    appdir = path + ".AppDir"
    shutil.rmtree(appdir, ignore_errors=True)
    write(os.path.join(appdir, "usr", "bin", name.lower()), payload)
    text(os.path.join(appdir, app_id + ".desktop"),
         desktop_entry(name, name.lower(), app_id, "Utility;") + "X-AppImage-Version=1.0\n")
    text(os.path.join(appdir, "usr", "share", "metainfo", app_id + ".appdata.xml"), system_metainfo(app_id, app_id))
    text(os.path.join(appdir, "AppRun"), "#!/bin/sh\nexec \"$APPDIR/usr/bin/%s\" \"$@\"\n" % name.lower())
    image = path + ".squashfs"
    subprocess.run([squash, appdir, image, "-noappend", "-quiet", "-no-progress", "-root-owned", "-noD"],
                   stdout=subprocess.DEVNULL, check=True)
    with open(path, "wb") as out:
        with open("/bin/true", "rb") as runtime:
            out.write(runtime_with_magic(runtime.read()))
        with open(image, "rb") as squashed:
            shutil.copyfileobj(squashed, out)
    os.remove(image)
    shutil.rmtree(appdir)


def flatpak_ids(count):
    return ["org.benchvendor%02d.App%03d" % (index % 25, index) for index in range(count)]


def app_tree(root, app_id, index, payload):
    """The files of one app as flatpak build-export takes them (files/, export/ is made by build-finish)."""
    name = "Bench App %03d" % index
    write(os.path.join(root, "files", "share", "payload", "data.bin"), payload)
    text(os.path.join(root, "files", "bin", "app"), "#!/bin/sh\necho %s\n" % app_id)
    os.chmod(os.path.join(root, "files", "bin", "app"), 0o755)
    text(os.path.join(root, "files", "share", "applications", app_id + ".desktop"),
         desktop_entry(name, "app %F", app_id, "Utility;"))
    icon = os.path.join(root, "files", "share", "icons", "hicolor", "64x64", "apps", app_id + ".png")
    os.makedirs(os.path.dirname(icon), exist_ok=True)
    with open(icon, "wb") as out:
        out.write(png(64, (40 + index % 200, 90, 160)))
    text(os.path.join(root, "files", "share", "metainfo", app_id + ".metainfo.xml"),
         metainfo(app_id, "1.%d.%d" % (index % 7, index)))
    return name


def hand_deploy(installation, app_id, index, payload):
    """Deploys one app as flatpak lays it out: app/ID/current -> ARCH/BRANCH, active -> the commit folder."""
    commit = "%064x" % (index + 1)
    branch = os.path.join(installation, "app", app_id, "x86_64", "stable")
    deploy = os.path.join(branch, commit)
    app_tree(deploy, app_id, index, payload)
    text(os.path.join(deploy, "metadata"), "[Application]\nname=%s\nruntime=org.example.BenchPlatform/x86_64/1\n" % app_id)
    export = os.path.join(deploy, "export", "share")
    for relative in ["applications/%s.desktop" % app_id, "icons/hicolor/64x64/apps/%s.png" % app_id]:
        os.makedirs(os.path.dirname(os.path.join(export, relative)), exist_ok=True)
        shutil.copy(os.path.join(deploy, "files", "share", relative), os.path.join(export, relative))
    os.symlink(commit, os.path.join(branch, "active"))
    os.symlink("x86_64/stable", os.path.join(installation, "app", app_id, "current"))
    exports = os.path.join(installation, "exports", "share", "applications")
    os.makedirs(exports, exist_ok=True)
    os.symlink("../../../app/%s/current/active/export/share/applications/%s.desktop" % (app_id, app_id),
               os.path.join(exports, app_id + ".desktop"))


def flatpak_env(home, user_dir, run_dir):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "FLATPAK_SYSTEM_DIR",
                        "FLATPAK_CONFIG_DIR")}
    env.update(HOME=home, XDG_DATA_HOME=home + "/.local/share", XDG_CONFIG_HOME=home + "/.config",
               XDG_CACHE_HOME=home + "/.cache", XDG_STATE_HOME=home + "/.local/state", XDG_RUNTIME_DIR=run_dir,
               FLATPAK_USER_DIR=user_dir)
    return env


def real_flatpaks(base, home, system, user_ids, system_ids, payloads):
    build = os.path.join(base, "flatpak-build")
    shutil.rmtree(build, ignore_errors=True)
    repo = os.path.join(build, "repo")
    run_dir = os.path.join(build, "run")
    os.makedirs(run_dir, mode=0o700)
    quiet = dict(stdout=subprocess.DEVNULL, check=True)
    runtime = os.path.join(build, "runtime")
    text(os.path.join(runtime, "metadata"), "[Runtime]\nname=org.example.BenchPlatform\n"
         "runtime=org.example.BenchPlatform/x86_64/1\nsdk=org.example.BenchPlatform/x86_64/1\n")
    text(os.path.join(runtime, "files", "README"), "bench runtime\n")
    subprocess.run(["flatpak", "build-export", "--disable-fsync", "--disable-sandbox", "--runtime", "--files=files",
                    repo, runtime, "1"], **quiet)
    for index, app_id in enumerate(user_ids + system_ids):
        root = os.path.join(build, "apps", app_id)
        app_tree(root, app_id, index, payloads[index])
        text(os.path.join(root, "metadata"), "[Application]\nname=%s\nruntime=org.example.BenchPlatform/x86_64/1\n"
             "sdk=org.example.BenchPlatform/x86_64/1\n" % app_id)
        subprocess.run(["flatpak", "build-finish", root, "--command=app"], **quiet)
        subprocess.run(["flatpak", "build-export", "--disable-fsync", "--disable-sandbox", repo, root, "stable"],
                       **quiet)
        shutil.rmtree(root)
    for installation, ids in ((home + "/.local/share/flatpak", user_ids), (system, system_ids)):
        env = flatpak_env(home, installation, run_dir)
        fp = ["flatpak", "--user"]
        subprocess.run(fp + ["remote-add", "--if-not-exists", "--no-gpg-verify", "local", "file://" + repo], env=env,
                       **quiet)
        refs = ["runtime/org.example.BenchPlatform/x86_64/1"] + ["app/%s/x86_64/stable" % i for i in ids]
        subprocess.run(fp + ["install", "-y", "--noninteractive", "--or-update", "local"] + refs, env=env, **quiet)
    shutil.rmtree(os.path.join(build, "apps"), ignore_errors=True)


def bundles(root, count, payload, items, home):
    shared = None
    for index in range(count):
        name = "App%03d" % index
        ident = "com.vendor%02d.app%03d" % (index % 40, index)
        parent = os.path.join(root, "Vendor%02d" % (index % 20)) if index % 5 == 0 else root
        contents = os.path.join(parent, name + ".app", "Contents")
        os.makedirs(os.path.join(contents, "MacOS"), exist_ok=True)
        info = {"CFBundleName": name, "CFBundleIdentifier": ident, "CFBundleShortVersionString": "1.%d" % index}
        with open(os.path.join(contents, "Info.plist"), "wb") as out:
            plistlib.dump(info, out, fmt=plistlib.FMT_BINARY if index % 2 else plistlib.FMT_XML)
        write(os.path.join(contents, "MacOS", name), payload // 2)
        for part in range(4):
            write(os.path.join(contents, "Resources", "part%d.bin" % part), payload // 8)
        # Every tenth bundle shares one file with the bundle before it.
        if shared and index % 10 == 0:
            os.link(shared, os.path.join(contents, "Resources", "shared.bin"))
        shared = os.path.join(contents, "MacOS", name)
        data_items(home, ident, items)


def data_items(home, ident, count):
    for k in range(count):
        write(os.path.join(home, DATA_FOLDERS[k % len(DATA_FOLDERS)], ident, "item%d.bin" % k), 20000 + k * 4096)
    return count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--flatpaks", type=int, default=200)
    parser.add_argument("--appimages", type=int, default=50)
    parser.add_argument("--entries", type=int, default=2000)
    parser.add_argument("--apps", type=int, default=0)
    parser.add_argument("--megabytes", type=int, default=200)
    parser.add_argument("--items-per-app", type=int, default=0)
    parser.add_argument("--desktop-entries", type=int, default=200)
    parser.add_argument("--metainfo", type=int, default=300)
    parser.add_argument("--downloads", type=int, default=0)
    parser.add_argument("--download-appimages", type=int, default=0)
    parser.add_argument("--flatpak", choices=["real", "hand"], default="real" if shutil.which("flatpak") else "hand")
    args = parser.parse_args()

    random.seed(7)
    base = os.path.abspath(args.dir)
    home = os.path.join(base, "home")
    system = os.path.join(base, "system-flatpak")
    root = os.path.join(base, "Applications")
    for folder in [root, system] + [os.path.join(home, f) for f in DATA_FOLDERS]:
        os.makedirs(folder, exist_ok=True)
    total = max(args.flatpaks + args.appimages + args.apps, 1)
    payload = args.megabytes * 1024 * 1024 // total

    ids = flatpak_ids(args.flatpaks)
    user_ids = ids[: len(ids) * 3 // 5]
    system_ids = ids[len(user_ids):]
    payloads = [payload // 2 + (index * 7919) % max(payload, 1) for index in range(len(ids))]
    if ids and args.flatpak == "real":
        real_flatpaks(base, home, system, user_ids, system_ids, payloads)
    else:
        for index, app_id in enumerate(ids):
            hand_deploy(home + "/.local/share/flatpak" if app_id in user_ids else system, app_id, index,
                        payloads[index])

    entries = 0
    # Installed Flatpak apps that ran keep data in ~/.var/app; some also in the XDG folders.
    for index, app_id in enumerate(ids):
        if index % 5 < 3:
            write(os.path.join(home, ".var/app", app_id, "config", "settings.ini"), 2000 + index)
            write(os.path.join(home, ".var/app", app_id, "cache", "blob.bin"), 30000 + index * 100)
            entries += 1
        entries += data_items(home, app_id, args.items_per_app)

    folders = [os.path.join(home, "Applications"), os.path.join(home, "AppImages"), os.path.join(home, ".local/bin")]
    for index in range(args.appimages):
        name = "Tool%02d" % index
        path = os.path.join(folders[index % 3], "%s-%d.%d.0-x86_64.AppImage" % (name, index % 5, index))
        appimage(path, name, "io.benchtools.%s" % name, payload)
        os.chmod(path, 0o755)
        if index % 2 == 0:
            launcher = "appimagekit_%04x-%s" % (index, name)
            text(os.path.join(home, ".local/share/applications", launcher + ".desktop"),
                 desktop_entry(name + " Studio", '"%s" %%U' % path, "appimagekit_%04x" % index, "Utility;"))
            icon = os.path.join(home, ".local/share/icons/hicolor/128x128/apps", "appimagekit_%04x.png" % index)
            os.makedirs(os.path.dirname(icon), exist_ok=True)
            with open(icon, "wb") as out:
                out.write(png(128, (200, 80 + index, 60)))
            entries += 1
        write(os.path.join(home, ".config", name + " Studio", "config.json"), 1500)
        entries += 1

    system_apps(base, args.desktop_entries, args.metainfo)
    if args.downloads or args.download_appimages:
        downloads(home, args.downloads, args.download_appimages, payload)

    if args.apps:
        bundles(root, args.apps, payload, args.items_per_app, home)
        entries += args.apps * args.items_per_app

    for name in DESKTOP_OWN:
        for folder in (".config", ".local/share", ".cache"):
            write(os.path.join(home, folder, name, "state"), 3000)
            entries += 1

    leftover = 0
    while entries < args.entries:
        folder = DATA_FOLDERS[leftover % len(DATA_FOLDERS)]
        ident = "org.removed%03d.Tool%d" % (leftover // 12, leftover % 12)
        write(os.path.join(home, folder, ident, "data.bin"), 2048 + (leftover % 7) * 1024)
        leftover += 1
        entries += 1
    print("flatpaks=%d (user %d, system %d, %s) appimages=%d bundles=%d entries=%d desktop-entries=%d metainfo=%d "
          "downloads=%d download-appimages=%d"
          % (len(ids), len(user_ids), len(system_ids), args.flatpak, args.appimages, args.apps, entries,
             args.desktop_entries, args.metainfo, args.downloads, args.download_appimages))


if __name__ == "__main__":
    main()
