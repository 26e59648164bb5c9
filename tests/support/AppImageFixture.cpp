/*
 * Builds AppImage-shaped files by joining a copied system ELF program and a file system image.
 * make() lays the items out under AppDir in a FixtureTree, runs mksquashfs over that folder into a
 * temporary folder, and writes runtime() followed by the squashed bytes; makeTypeOne() writes a
 * zero-filled block with an ISO 9660 signature in place of the SquashFS image. missing() lets
 * callers skip when the tools are absent. cutShort() truncates a made file relative to the
 * runtime's size, and app(), desktopEntry() and metainfo() supply typical file contents.
 */
#include "AppImageFixture.h"

#include "FixtureTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Any small ELF program the system has: its section headers end the file, as an AppImage runtime's do.
QString runtimeFile()
{
    // The first of the two paths that exists; empty when neither does.
    for (const char *path : {"/usr/bin/true", "/bin/true"}) {
        if (QFile::exists(QLatin1String(path)))
            return QLatin1String(path);
    }
    return QString();
}

} // namespace

QString AppImageFixture::missing()
{
    // Searched only in these folders, not on PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("mksquashfs"), {"/usr/sbin", "/usr/bin", "/sbin"}).isEmpty())
        return QStringLiteral("mksquashfs is not installed (scripts/setup installs squashfs-tools)");
    if (runtimeFile().isEmpty())
        return QStringLiteral("no ELF program to stand for the runtime");
    return QString();
}

bool AppImageFixture::make(const QString &file, const QList<Item> &items, const QStringList &options)
{
    // Same check as missing(), so make() fails rather than running a tool that is absent.
    if (!missing().isEmpty())
        return false;
    // Removed on return, after the squashed image has been copied into file.
    QTemporaryDir work;
    FixtureTree tree;
    for (const Item &item : items) {
        const QString path = QStringLiteral("AppDir/") + item.path;
        // No linkTarget makes a file with content; a hard link is given its target's full path in
        // the tree; a symbolic link keeps linkTarget as written, so it may be relative. An empty
        // result stops the whole build.
        const QString made = item.linkTarget.isEmpty() ? tree.file(path, item.content)
            : item.hardLink ? tree.hardLink(path, tree.path(QStringLiteral("AppDir/") + item.linkTarget))
                            : tree.link(path, item.linkTarget);
        if (made.isEmpty())
            return false;
    }
    tree.folder(QStringLiteral("AppDir"));
    const QString image = work.filePath(QStringLiteral("image.squashfs"));
    QProcess squash;
    // -noappend replaces any image already there, -root-owned makes every entry owned by root, and
    // the caller's options come last.
    squash.start(QStandardPaths::findExecutable(QStringLiteral("mksquashfs"), {"/usr/sbin", "/usr/bin", "/sbin"}),
                 QStringList{tree.path(QStringLiteral("AppDir")), image, QStringLiteral("-noappend"),
                             QStringLiteral("-quiet"), QStringLiteral("-no-progress"), QStringLiteral("-root-owned")}
                     + options);
    // Waits up to 30 seconds; a timeout, a crash or a nonzero exit all fail.
    if (!squash.waitForFinished(30000) || squash.exitStatus() != QProcess::NormalExit || squash.exitCode() != 0)
        return false;
    QFile squashed(image);
    QFile out(file);
    // Its result is not checked; a missing folder shows up as the open below failing.
    QDir().mkpath(QFileInfo(file).path());
    const QByteArray elf = runtime();
    if (elf.isEmpty() || !squashed.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    // The image starts where the ELF bytes end, so its offset equals the runtime's size.
    const QByteArray bytes = elf + squashed.readAll();
    // Owner-executable, as a downloaded AppImage is made before it is run.
    return out.write(bytes) == bytes.size() && out.setPermissions(out.permissions() | QFile::ExeOwner);
}

bool AppImageFixture::makeTypeOne(const QString &file)
{
    // 64 KiB of zeros with the ISO 9660 "CD001" identifier at 0x8001: the first volume descriptor
    // sits at sector 16 (16 × 2048 = 0x8000) and its identifier follows its one type byte.
    QByteArray iso(64 * 1024, '\0');
    iso.replace(0x8001, 5, "CD001");
    QFile out(file);
    QDir().mkpath(QFileInfo(file).path());
    // Marked as type 1 rather than the default 2.
    const QByteArray elf = runtime(1);
    if (elf.isEmpty() || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = elf + iso;
    return out.write(bytes) == bytes.size() && out.setPermissions(out.permissions() | QFile::ExeOwner);
}

QByteArray AppImageFixture::runtime(int type)
{
    // Opening fails when runtimeFile() found nothing, giving an empty result.
    QFile elf(runtimeFile());
    if (!elf.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = elf.readAll();
    // The runtimes carry "AI" and the image type in the ELF header's padding, at bytes 8 to 10.
    if (type != 0 && bytes.size() > 16)
        bytes.replace(8, 3, QByteArray("AI") + char(type));
    return bytes;
}

bool AppImageFixture::cutShort(const QString &file)
{
    // Keeps the runtime and the first 120 bytes of the image; false when the runtime's size is
    // unknown or the file is not longer than that, so it is never grown.
    const qint64 runtime = QFileInfo(runtimeFile()).size();
    return runtime > 0 && QFileInfo(file).size() > runtime + 120 && QFile::resize(file, runtime + 120);
}

QList<AppImageFixture::Item> AppImageFixture::app(const QString &desktopId, const QString &name,
                                                  const QString &program, const QString &componentId)
{
    // The AppStream id falls back to the desktop id.
    const QString component = componentId.isEmpty() ? desktopId : componentId;
    // For example app("org.v.App", "App", "app") gives org.v.App.desktop with Exec=app %U,
    // usr/share/metainfo/org.v.App.appdata.xml launching org.v.App.desktop, and usr/bin/app and
    // AppRun holding only a shell line.
    return {{desktopId + QStringLiteral(".desktop"), desktopEntry(name, program + QStringLiteral(" %U"))},
            {QStringLiteral("usr/share/metainfo/") + component + QStringLiteral(".appdata.xml"),
             metainfo(component, desktopId + QStringLiteral(".desktop"))},
            {QStringLiteral("usr/bin/") + program, QByteArray("#!/bin/sh\n")},
            {QStringLiteral("AppRun"), QByteArray("#!/bin/sh\n")}};
}

QByteArray AppImageFixture::desktopEntry(const QString &name, const QString &exec)
{
    // arg(name, exec) fills %1 and %2 in one pass, so a % sign inside name is not taken as a
    // placeholder.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nIcon=app\nCategories=Utility;\n")
        .arg(name, exec)
        .toUtf8();
}

QByteArray AppImageFixture::metainfo(const QString &componentId, const QString &launchable)
{
    // Every component made here declares the same provided id.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component type=\"desktop-application\">\n"
                          "  <id>%1</id>\n  <name>App</name>\n  <description><p>An app.</p></description>\n"
                          "  <launchable type=\"desktop-id\">%2</launchable>\n"
                          "  <provides><id>org.other.Provided</id></provides>\n</component>\n")
        .arg(componentId, launchable)
        .toUtf8();
}
