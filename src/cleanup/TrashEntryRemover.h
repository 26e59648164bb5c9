#pragma once

// Deletes items of the home Trash for good. An entry files/NAME takes its info/NAME.trashinfo along, and
// whatever goes from files/ (an entry, or an item inside a trashed folder) takes the entry's line in the
// Trash's directorysizes cache, whose size no longer tells: no file manager lists a ghost or a stale size
// afterwards. Links are never followed and no other mount is entered, on the way down from the home to the Trash's own
// folders either; the mount table is read once for all the items one remover removes, and directorysizes is rewritten
// once, by finish() or at the latest when the remover goes. Blocking; one thread at a time.

#include "platform/FolderHandle.h"
#include "platform/ItemIdentity.h"
#include "platform/TreeRemover.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

class TrashEntryRemover
{
public:
    // A record this young may belong to a move in flight: the record is written before its item comes.
    static constexpr int SettledRecordSeconds = 60;

    TrashEntryRemover(const QString &filesFolder, const QString &infoFolder);
    ~TrashEntryRemover();
    TrashEntryRemover(const TrashEntryRemover &) = delete;
    TrashEntryRemover &operator=(const TrashEntryRemover &) = delete;

    // name is the entry of the folder open at folderDescriptor that path names; it is removed only while
    // it is still the item device and inode name. A trashed folder a stop cuts short stays with its record.
    TreeRemover::Outcome remove(int folderDescriptor, const QByteArray &name, const QString &path, quint64 device,
                                quint64 inode, const TreeRemover::Progress &progress = {});

    // For a Trash emptied whole: removes the records of info/ whose item is not in files/ (other Trash tools
    // still list them), while files/ is still filesFolder. Only regular "*.trashinfo" files of the info/
    // beside it, both reached from the Trash folder without a link, each looked at again right before it
    // goes; a record younger than SettledRecordSeconds stays. Returns how many went.
    int removeRecordsWithoutItems(const ItemIdentity &filesFolder);

    // Drops the directorysizes lines of every entry removed or changed so far, in one read and one write of
    // the file as it is now (a line another program added meanwhile stays).
    void finish();

    // directorysizes text without the lines of the entries names (lines read "size mtime percent-encoded-name").
    static QByteArray withoutDirectorySizesLines(const QByteArray &text, const QSet<QByteArray> &names);

private:
    // The Trash's own folder at path, reached without a link or a mount on the way; not open otherwise.
    static FolderHandle ownFolder(const QString &path);

    QString m_filesFolder;
    QString m_infoFolder;
    MountBoundary m_mounts;
    QSet<QByteArray> m_staleEntries;
    std::optional<FolderHandle> m_info; // opened at the first record removed
};
