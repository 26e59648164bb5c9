#pragma once

// Finds empty folders below a few roots: a folder is empty when every entry carries an ignored name
// (".DS_Store", ".localized", "Icon\r", "Icon\r\r"). Skipped folders (".git", "node_modules", any name
// starting with ".") are never searched and count as content; a symbolic link is content and is never
// followed. Blocking; any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

class RawDirectory;

class EmptyFolderSearch
{
public:
    // Results per root in root order, depth first, in listing order; a root itself is never reported.
    static QStringList findEmptyFolders(const QStringList &roots, int maxDepth);

    // The recursive step over an open folder at depth; appends what it finds to results.
    static void collectEmptyFolders(RawDirectory &folder, const QByteArray &path, int depth, int maxDepth,
                                    QStringList &results);

    // The search's own rule, for a re-check right before a folder is moved: a real folder (not a link)
    // that holds nothing but ignored names.
    static bool isEmptyFolder(const QString &path);

    static bool isSkippedFolderName(const QByteArray &name);
    static bool isIgnoredFileName(const QByteArray &name);
};
