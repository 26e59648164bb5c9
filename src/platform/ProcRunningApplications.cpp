#include "platform/ProcRunningApplications.h"

#include "platform/FileName.h"
#include "platform/FolderStream.h"
#include "platform/LocalFiles.h"

#include <QByteArray>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A sandbox's .flatpak-info is well under this.
constexpr qint64 MaxFlatpakInfoBytes = 64 * 1024;

// The text of a link; empty when it cannot be read.
QByteArray linkText(const QByteArray &path)
{
    char target[4096];
    const ssize_t length = readlink(path.constData(), target, sizeof target);
    if (length <= 0 || length >= ssize_t(sizeof target))
        return {};
    return QByteArray(target, length);
}

// Calls visit with "/proc/PID" of each process of this user; one that ended meanwhile is skipped.
template<typename Visit> void forEachOwnProcess(Visit visit)
{
    FolderStream proc = FolderStream::open("/proc");
    if (!proc.isOpen())
        return;
    const uid_t user = getuid();
    while (const dirent *entry = proc.next()) {
        const char *name = entry->d_name;
        if (*name < '1' || *name > '9')
            continue;
        const QByteArray folder = QByteArray("/proc/") + name;
        struct stat status
        {
        };
        // Processes of other users are not the user's applications.
        if (stat(folder.constData(), &status) != 0 || status.st_uid != user)
            continue;
        visit(folder);
    }
}

} // namespace

QStringList ProcRunningApplications::executables()
{
    QStringList found;
    forEachOwnProcess([&found](const QByteArray &folder) {
        QByteArray executable = linkText(folder + "/exe");
        // The kernel marks an executable replaced or removed since the start; its path is still the one.
        if (executable.endsWith(" (deleted)"))
            executable.chop(10);
        if (!executable.isEmpty())
            found.append(FileName::decode(executable));
    });
    return found;
}

QStringList ProcRunningApplications::flatpakIds()
{
    QStringList ids;
    const QByteArray ours = linkText("/proc/self/ns/mnt");
    forEachOwnProcess([&ids, &ours](const QByteArray &folder) {
        // A process sharing our mount namespace is no sandbox; one whose namespace we may not see has no root
        // we could read either.
        const QByteArray namespaceLink = linkText(folder + "/ns/mnt");
        if (namespaceLink.isEmpty() || namespaceLink == ours)
            return;
        // Read as a regular file with a bound: the path lies inside another process's file system.
        const std::optional<QByteArray> info = LocalFiles::readRegularFilePrefix(
            FileName::decode(folder) + QLatin1String("/root/.flatpak-info"), MaxFlatpakInfoBytes);
        if (!info)
            return;
        const QString id = flatpakIdOf(*info);
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    });
    return ids;
}
