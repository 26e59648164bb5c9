#include "platform/ProcRunningApplications.h"

#include "platform/FileName.h"
#include "platform/LocalFiles.h"

#include <QByteArray>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A sandbox's .flatpak-info is well under this.
constexpr qint64 MaxFlatpakInfoBytes = 64 * 1024;

} // namespace

QList<RunningApplications::Process> ProcRunningApplications::processes()
{
    QList<Process> found;
    DIR *proc = opendir("/proc");
    if (!proc)
        return found;
    const uid_t user = getuid();
    while (const dirent *entry = readdir(proc)) {
        const char *name = entry->d_name;
        if (*name < '1' || *name > '9')
            continue;
        const QByteArray folder = QByteArray("/proc/") + name;
        struct stat status {};
        // Processes of other users are not the user's applications; a process that ended meanwhile is skipped.
        if (stat(folder.constData(), &status) != 0 || status.st_uid != user)
            continue;
        Process process;
        char target[4096];
        const ssize_t length = readlink((folder + "/exe").constData(), target, sizeof target);
        if (length > 0 && length < ssize_t(sizeof target)) {
            QByteArray executable(target, length);
            // The kernel marks an executable replaced or removed since the start; its path is still the one.
            if (executable.endsWith(" (deleted)"))
                executable.chop(10);
            process.executable = FileName::decode(executable);
        }
        // Read as a regular file with a bound: the path lies inside another process's file system.
        if (const std::optional<QByteArray> info =
                LocalFiles::readRegularFilePrefix(FileName::decode(folder) + QLatin1String("/root/.flatpak-info"),
                                                  MaxFlatpakInfoBytes))
            process.flatpakId = flatpakIdOf(*info);
        if (!process.executable.isEmpty() || !process.flatpakId.isEmpty())
            found.append(process);
    }
    closedir(proc);
    return found;
}
