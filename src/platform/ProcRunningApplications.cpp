#include "platform/ProcRunningApplications.h"

#include "platform/FileName.h"

#include <QByteArray>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

QStringList ProcRunningApplications::bundlePaths()
{
    QStringList bundles;
    DIR *proc = opendir("/proc");
    if (!proc)
        return bundles;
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
        char target[4096];
        const ssize_t length = readlink((folder + "/exe").constData(), target, sizeof target);
        if (length <= 0 || length == ssize_t(sizeof target))
            continue;
        QByteArray executable(target, length);
        // The kernel marks an executable replaced or removed since the start; its path is still the one.
        if (executable.endsWith(" (deleted)"))
            executable.chop(10);
        const QString bundle = bundlePathOf(FileName::decode(executable));
        if (!bundle.isEmpty())
            bundles.append(bundle);
    }
    closedir(proc);
    return bundles;
}
