#pragma once

// The files QSettings reads for an application's settings, and the program's own reader of each: Qt would open a
// FIFO and wait there for a writer, read a device, or a file of gigabytes whole, before the program shows any
// window. Only a regular file of at most MostBytes is read, without waiting; anything else at a settings file's name
// cannot be read. Qt opens none of these files. Keeps no state; any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

class SettingsFiles
{
public:
    // A longer file is no settings file (a device that never ends).
    static constexpr qsizetype MostBytes = 16 * 1024 * 1024;

    // The INI files QSettings reads for organization and application in the user's scope, in the order it looks in
    // them: the application's own file, then the fallbacks (the organization's file, the system's files under
    // $XDG_CONFIG_DIRS). QSettings::setPath() counts, as it does for QSettings.
    static QStringList userScopeFiles(const QString &organization, const QString &application);

    // The file's bytes, through a link as QSettings reads it; a missing file holds none. Empty when they were read,
    // else why not ("it is a folder", the system's words), in words that follow the file's name, with the system's
    // errno in code (0 when it is no system error: a FIFO, a file too large).
    static QString read(const QString &path, QByteArray *text, int *code = nullptr);
    // The same without reading: empty when the file is missing or a regular file.
    static QString look(const QString &path, int *code = nullptr);
};
