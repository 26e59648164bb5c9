#pragma once

// Finds a command's program by its name as a shell finds it on PATH: the first regular file of that name its
// user may execute, in the folders in order. Each folder's names are listed once and kept process-wide until
// the folder changes, so a thousand look-ups cost a look at each folder. Nothing is run. One object belongs to
// one thread; the kept listings are shared safely.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class ProgramSearchPath
{
public:
    ProgramSearchPath() = default;
    // Absolute folders only; the others are left out, as is a folder named twice.
    explicit ProgramSearchPath(const QStringList &folders);

    // $PATH's absolute folders, then each of extra that PATH does not name.
    static QStringList fromEnvironment(const QStringList &extra);

    const QStringList &folders() const { return m_folders; }
    // The program's path in the first folder that holds it; empty when none does, or name is no file name.
    QString find(const QString &name) const;

private:
    QStringList m_folders;
    mutable QList<std::shared_ptr<const QSet<QString>>> m_names; // each folder's names, once asked
    mutable QHash<QString, QString> m_found;
};
