#pragma once

// Deletes items of the home Trash for good. An entry files/NAME takes its info/NAME.trashinfo and its
// line in the Trash's directorysizes cache along, so no file manager lists a ghost afterwards; an item
// deeper inside files/ is just removed. Links are never followed and no other file system is entered;
// the mount table is read once for all the items one remover removes. Blocking; one thread at a time.

#include "platform/TreeRemover.h"

#include <QByteArray>
#include <QString>

class TrashEntryRemover
{
public:
    TrashEntryRemover(const QString &filesFolder, const QString &infoFolder);

    // name is the entry of the folder open at folderDescriptor that path names; it is removed only while
    // it is still the item device and inode name.
    TreeRemover::Outcome remove(int folderDescriptor, const QByteArray &name, const QString &path, quint64 device,
                                quint64 inode) const;

    // directorysizes text without the lines of the entry name (lines read "size mtime percent-encoded-name").
    static QByteArray withoutDirectorySizesLine(const QByteArray &text, const QByteArray &name);

private:
    QString m_filesFolder;
    QString m_infoFolder;
    MountBoundary m_mounts;
};
