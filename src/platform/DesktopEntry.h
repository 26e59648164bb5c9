#pragma once

// One freedesktop desktop entry (an application's ".desktop" file): the unlocalized values of its
// "Desktop Entry" group, with the format's escapes undone. Reading takes regular files only, up to a
// bound, so a FIFO or a huge file in an applications folder can neither block nor fill memory.
// A plain value; safe from any thread.

#include "platform/ShellCommand.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class DesktopEntry
{
public:
    // A real entry is a few kilobytes; anything larger is not read.
    static constexpr qint64 MaxFileBytes = qint64(256) << 10;

    // Nothing when the path is not a regular file (a link to one is followed), is too large, or holds
    // no "Desktop Entry" group. A UTF-8 byte-order mark before the first line is passed over.
    static std::optional<DesktopEntry> read(const QString &path);
    static std::optional<DesktopEntry> parse(const QByteArray &data);
    // Another group of a file in the same key-file format (a sandbox's .flatpak-info "Application").
    static std::optional<DesktopEntry> parse(const QByteArray &data, QByteArrayView group);

    // The value of the key without a locale suffix; empty when missing.
    QString value(const QString &key) const { return m_values.value(key); }
    bool contains(const QString &key) const { return m_values.contains(key); }
    QString name() const { return value(QStringLiteral("Name")); }
    QString icon() const { return value(QStringLiteral("Icon")); }
    QStringList categories() const;

    // The arguments of Exec with its quoting undone; empty when Exec is missing or badly quoted.
    QStringList execArguments() const;
    // Exec read as a shell reads a command, in the folder Path= names.
    ShellCommand command() const;

    // The desktop ids of the entries in an applications folder and its sub-folders ("kde/foo.desktop"
    // is "kde-foo"), without ".desktop"; links to entries count, linked folders are not entered.
    static QStringList idsIn(const QString &applicationsFolder);
    struct Listed {
        QString id;
        QString path;
    };
    // The same with each entry's path; without subFolders only the entries directly in the folder (a desktop
    // folder's launchers, whose sub-folders are the user's own files).
    static QList<Listed> listIn(const QString &applicationsFolder, bool subFolders = true);

private:
    QHash<QString, QString> m_values;
};
