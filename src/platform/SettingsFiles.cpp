#include "SettingsFiles.h"

#include "platform/FileDescriptor.h"
#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/SystemError.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString Extension = QStringLiteral(".ini");

bool readNothing(QIODevice &, QSettings::SettingsMap &)
{
    return true;
}

bool writeNothing(QIODevice &, const QSettings::SettingsMap &)
{
    return false;
}

// The folder QSettings keeps a scope's INI files in, as it names it (a path set with QSettings::setPath() counts).
// Asked of a format of its own whose files cannot exist: their names are longer than any file system allows, so
// QSettings finds no file and opens none.
QString scopeFolder(QSettings::Scope scope, const QString &organization)
{
    static const QSettings::Format probe = QSettings::registerFormat(
        QStringLiteral(".quillmere-folder-probe-") + QString(NAME_MAX, u'x'), readNothing, writeNothing);
    const QString name = QSettings(probe, scope, organization).fileName();
    return name.isEmpty() ? QString() : QFileInfo(name).path();
}

QString notRegular(const struct stat &status)
{
    return S_ISDIR(status.st_mode) ? QStringLiteral("it is a folder")
                                   : QStringLiteral("it isn't a regular file (a FIFO, a device or a socket)");
}

} // namespace

QStringList SettingsFiles::userScopeFiles(const QString &organization, const QString &application)
{
    const QString appFile = organization + u'/' + application + Extension;
    const QString orgFile = organization + Extension;
    const QString user = scopeFolder(QSettings::UserScope, organization);
    QStringList files{user + u'/' + appFile, user + u'/' + orgFile};
    // The system's folders: each of $XDG_CONFIG_DIRS, as QSettings takes them, unless a path was set for the scope.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!folders.isEmpty())
        folders.removeFirst();
    const QString system = scopeFolder(QSettings::SystemScope, organization);
    if (!system.isEmpty() && (folders.isEmpty() || system != folders.first()))
        folders = QStringList{system};
    for (const QString &folder : std::as_const(folders))
        files.append(folder + u'/' + appFile);
    for (const QString &folder : std::as_const(folders))
        files.append(folder + u'/' + orgFile);
    return files;
}

QString SettingsFiles::look(const QString &path, int *code)
{
    int ignored = 0;
    int &error = code ? *code : ignored;
    error = 0;
    struct stat status;
    if (::stat(FileName::encode(path).constData(), &status) != 0) {
        if (errno == ENOENT)
            return {};
        error = errno;
        return SystemError::text(error);
    }
    return S_ISREG(status.st_mode) ? QString() : notRegular(status);
}

QString SettingsFiles::read(const QString &path, QByteArray *text, int *code)
{
    int ignored = 0;
    int &error = code ? *code : ignored;
    text->clear();
    if (const QString why = look(path, &error); !why.isEmpty())
        return why;
    // Without waiting, and looked at again: the name may lead to a FIFO by now.
    const FileDescriptor file(::open(FileName::encode(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        if (errno == ENOENT)
            return {};
        error = errno;
        return SystemError::text(error);
    }
    struct stat status;
    if (::fstat(file.get(), &status) != 0) {
        error = errno;
        return SystemError::text(error);
    }
    if (!S_ISREG(status.st_mode))
        return notRegular(status);
    const QString tooLarge = QStringLiteral("it is larger than %1 MiB").arg(MostBytes / (1024 * 1024));
    // Refused unread: only a file that grows while it is read is read up to the bound.
    if (status.st_size > MostBytes)
        return tooLarge;
    constexpr qsizetype Chunk = 16 * 1024;
    for (;;) {
        if (text->size() > MostBytes) {
            text->clear();
            return tooLarge;
        }
        const qsizetype done = text->size();
        text->resize(done + Chunk);
        const ssize_t count = FileDescriptorIo::readFully(file.get(), text->data() + done, Chunk, off_t(done));
        if (count < 0) {
            error = errno;
            text->clear();
            return SystemError::text(error);
        }
        text->resize(done + count);
        if (count < Chunk)
            return {};
    }
}
