/*
 * Reads a Flatpak installation's app folder directly. Each listed app ID is followed through its
 * current link to ARCH/BRANCH, then through the active link to the commit folder; every link is
 * read as text, and every folder is checked without following links. list collects those
 * deployments and keeps ids that failed to read apart from ones simply not deployed. When app
 * itself cannot be listed, unreached turns the cause into an errno, asking PathReach whether a
 * disk is missing. declarations parses installations.d files line by line for [Installation
 * "NAME"] groups and their Path keys; configuredInstallations then drops repeated paths.
 */
#include "platform/FlatpakInstallation.h"

#include "platform/DirectoryReader.h"
#include "platform/FileDescriptor.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"
#include "platform/PathReach.h"

#include <QDir>
#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The text of a symbolic link; nothing when the path is not one. A look that failed for another reason than
// the link being absent or no link sets error.
std::optional<QString> linkText(const QString &path, int *error = nullptr)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(FileName::encode(path).constData(), buffer, sizeof buffer);
    // ENOENT (nothing there) and EINVAL (not a symbolic link) are not errors: they mean no link,
    // not an unreadable one. A later failure overwrites an earlier errno.
    if (length < 0 && error && errno != ENOENT && errno != EINVAL)
        *error = errno;
    // A text filling the whole buffer may have been cut short, so it is dropped rather than used.
    if (length <= 0 || length == ssize_t(sizeof buffer))
        return std::nullopt;
    return FileName::decode(buffer, length);
}

bool isFolder(const QString &path, int *error)
{
    const FileStatus status = FileStatus::of(path);
    // A missing item only means not deployed; any other failed look is recorded as an error.
    if (!status.exists && status.error != ENOENT && error)
        *error = status.error;
    return status.isDirectory();
}

// The deployment of one listed app; error is set when some step could not be looked at, so the app may
// well be deployed.
std::optional<FlatpakDeployment> readDeployment(const QString &root, const QString &id, int *error)
{
    // An invalid id returns nothing with error left at 0, so it is dropped rather than counted as
    // unreadable.
    if (!FlatpakInstallation::isValidId(id))
        return std::nullopt;
    const QString folder = root + QLatin1String("/app/") + id;
    // current → ARCH/BRANCH, a relative link of exactly two parts.
    const std::optional<QString> current = linkText(folder + QLatin1String("/current"), error);
    if (!current)
        return std::nullopt;
    // Example: "x86_64/stable" splits into arch "x86_64" and branch "stable". "x86_64" alone,
    // "a/b/c" or "../x" is rejected, since a part may not start with ".".
    const QStringList parts = current->split(u'/');
    if (parts.size() != 2 || !FlatpakInstallation::isValidRefPart(parts.at(0))
        || !FlatpakInstallation::isValidRefPart(parts.at(1)))
        return std::nullopt;
    const QString branchFolder = folder + u'/' + *current;
    const std::optional<QString> active = linkText(branchFolder + QLatin1String("/active"), error);
    // The active link must be a single ref part, so it cannot climb out with "..", hold a "/", or
    // start with ".".
    if (!active || !FlatpakInstallation::isValidRefPart(*active))
        return std::nullopt;
    FlatpakDeployment deployment{id, parts.at(0), parts.at(1), branchFolder + u'/' + *active};
    // Each step checked without following links: the commit folder must be a real folder there.
    if (!isFolder(folder + u'/' + parts.at(0), error) || !isFolder(branchFolder, error)
        || !isFolder(deployment.path, error))
        return std::nullopt;
    return deployment;
}

// Why ROOT/app could not be opened or listed: 0 when it is simply not there in an installation that is (nothing is
// installed); an installation whose disk is not there, or a declared one that is not there at all, cannot be read.
int unreached(const QString &root, const QStringList &mountFolders, bool declared)
{
    // ofTarget follows a link at ROOT/app. If a folder is there but the listing failed, the cause
    // is taken as EACCES; anything that is not a folder gives ENOTDIR.
    const FileStatus status = FileStatus::ofTarget(root + QLatin1String("/app"));
    if (status.exists)
        return status.isDirectory() ? EACCES : ENOTDIR;
    if (status.error != ENOENT)
        return status.error;
    const PathReach::Result reach = PathReach::of(root, mountFolders, true);
    if (reach.kind == PathReach::Kind::NotMounted)
        return ENOMEDIUM;
    if (reach.kind == PathReach::Kind::Unreadable)
        return reach.error;
    // An undeclared root that is simply gone falls through to 0, meaning nothing installed.
    if (declared && reach.kind == PathReach::Kind::Gone)
        return ENOENT;
    // An installation at the root of its disk leaves its mount point when the disk goes: there, empty, the app folder
    // missing right under it.
    if (reach.kind == PathReach::Kind::Reached
        && PathReach::of(root + QLatin1String("/app"), mountFolders, true).kind == PathReach::Kind::NotMounted)
        return ENOMEDIUM;
    return 0;
}

} // namespace

bool FlatpakInstallation::isValidId(const QString &id)
{
    // Example: "org.example.App" passes; "org.example" has only two elements, "org.1x.App" has an
    // element starting with a digit, and "org.my-co.App" has a "-" outside the last element.
    if (id.isEmpty() || id.size() > 255)
        return false;
    const QStringList elements = id.split(u'.');
    if (elements.size() < 3)
        return false;
    for (qsizetype e = 0; e < elements.size(); ++e) {
        const QString &element = elements.at(e);
        if (element.isEmpty() || isAsciiDigit(element.front()) || element.front() == u'-')
            return false;
        const bool last = e == elements.size() - 1;
        for (QChar c : element) {
            if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'_' && !(last && c == u'-'))
                return false;
        }
    }
    return true;
}

bool FlatpakInstallation::isValidRefPart(const QString &part)
{
    // No "/" is allowed and "." cannot lead, so a part is never "." or ".." and never leaves its
    // folder.
    if (part.isEmpty() || part.size() > 255 || part.front() == u'.' || part.front() == u'-')
        return false;
    for (QChar c : part) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'_' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

QString FlatpakInstallation::ref(const FlatpakDeployment &app)
{
    if (!isValidId(app.id) || !isValidRefPart(app.arch) || !isValidRefPart(app.branch))
        return {};
    return QStringLiteral("app/%1/%2/%3").arg(app.id, app.arch, app.branch);
}

std::optional<FlatpakDeployment> FlatpakInstallation::app(const QString &root, const QString &id, int *error)
{
    int failed = 0;
    std::optional<FlatpakDeployment> deployment = readDeployment(root, id, &failed);
    // A found deployment always reports 0; a failed look is reported only when nothing was found.
    if (error)
        *error = deployment ? 0 : failed;
    return deployment;
}

QList<FlatpakDeployment> FlatpakInstallation::apps(const QString &root)
{
    // Keeps only the apps: the listing's error and unreadable ids are dropped, and no mount
    // folders are passed.
    return list(root).apps;
}

FlatpakListing FlatpakInstallation::list(const QString &root, const QStringList &mountFolders, bool declared)
{
    FlatpakListing listing;
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(root + QLatin1String("/app"), false);
    if (!entries) {
        listing.error = unreached(root, mountFolders, declared);
        return listing;
    }
    for (const DirectoryEntry &entry : *entries) {
        // The entry's own status is used, so a symbolic link or file named like an app is skipped.
        if (!entry.status.isDirectory())
            continue;
        int error = 0;
        // Ids that are invalid or merely not deployed leave error at 0 and vanish; only a failed
        // look puts the id in unreadableIds.
        if (std::optional<FlatpakDeployment> deployment = readDeployment(root, entry.name, &error))
            listing.apps.append(std::move(*deployment));
        else if (error != 0)
            listing.unreadableIds.append(entry.name);
    }
    return listing;
}

int FlatpakInstallation::reach(const QString &root, const QStringList &mountFolders, bool declared)
{
    // Only opens ROOT/app, following links, without listing it, so an openable folder reports 0.
    const FileDescriptor folder(
        ::open(FileName::encode(root + QLatin1String("/app")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.isOpen() ? 0 : unreached(root, mountFolders, declared);
}

QString FlatpakInstallation::desktopFile(const FlatpakDeployment &app)
{
    return app.path + QLatin1String("/export/share/applications/") + app.id + QLatin1String(".desktop");
}

QStringList FlatpakInstallation::metainfoFiles(const FlatpakDeployment &app)
{
    const QString share = app.path + QLatin1String("/files/share/");
    return {share + QLatin1String("metainfo/") + app.id + QLatin1String(".metainfo.xml"),
            share + QLatin1String("metainfo/") + app.id + QLatin1String(".appdata.xml"),
            share + QLatin1String("appdata/") + app.id + QLatin1String(".appdata.xml")};
}

QString FlatpakInstallation::iconsFolder(const FlatpakDeployment &app)
{
    return app.path + QLatin1String("/export/share/icons");
}

QString FlatpakInstallation::exportedApplications(const QString &root)
{
    return root + QLatin1String("/exports/share/applications");
}

QList<FlatpakInstallation::Declared> FlatpakInstallation::declarations(const QString &folder)
{
    // A configuration file is a few lines; anything larger is not one.
    constexpr qint64 MaxConfigBytes = qint64(64) << 10;
    QList<Declared> declared;
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder, false);
    if (!entries)
        return declared;
    QStringList names;
    for (const DirectoryEntry &entry : *entries) {
        if (entry.name.endsWith(QLatin1String(".conf")))
            names.append(entry.name);
    }
    std::sort(names.begin(), names.end());
    for (const QString &name : std::as_const(names)) {
        const std::optional<QByteArray> data =
            LocalFiles::readRegularFilePrefix(folder + u'/' + name, MaxConfigBytes + 1);
        if (!data || data->size() > MaxConfigBytes)
            continue;
        constexpr QByteArrayView Opening("[Installation \"");
        QString installation; // the group's name; empty outside an installation's group
        for (const QByteArray &raw : data->split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('[')) {
                // `[Installation "extra"]` gives "extra". `[Installation ""]` is exactly Opening
                // plus two characters, so it is not named, and any other group header clears the
                // name so its Path lines are ignored.
                const bool named = line.startsWith(Opening) && line.endsWith("\"]") && line.size() > Opening.size() + 2;
                installation =
                    named ? QString::fromUtf8(line.mid(Opening.size(), line.size() - Opening.size() - 2)) : QString();
                continue;
            }
            if (installation.isEmpty() || !line.startsWith("Path"))
                continue;
            const qsizetype equals = line.indexOf('=');
            // "PathX=/a" starts with "Path" but its key is "PathX", so it is skipped; "Path = /a"
            // passes once the key is trimmed.
            if (equals < 0 || line.left(equals).trimmed() != "Path")
                continue;
            const QString path = FileName::decode(line.mid(equals + 1).trimmed());
            // A relative path is dropped; cleanPath turns "/srv/x/../flatpak/" into
            // "/srv/flatpak".
            if (path.startsWith(u'/'))
                declared.append({installation, QDir::cleanPath(path)});
        }
    }
    return declared;
}

QList<FlatpakInstallation::Declared> FlatpakInstallation::configuredInstallations(const QString &folder)
{
    QList<Declared> roots;
    // Files are read in sorted name order, so a path declared twice keeps the name from the
    // earliest file, or the earliest group within one file.
    for (const Declared &each : declarations(folder)) {
        if (std::none_of(roots.cbegin(), roots.cend(),
                         [&each](const Declared &root) { return root.path == each.path; }))
            roots.append(each);
    }
    return roots;
}
