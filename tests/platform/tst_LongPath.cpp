/*
 * Checks that file system calls keep working on paths longer than PATH_MAX, where the folders on
 * the way are opened in runs. Each call is a named check in a static map that takes a fresh deep
 * tree and returns an empty byte array on success, a text starting with "skip: " when the machine
 * cannot run it, or the reason it failed. The data function makes one row per map key, and the
 * test builds the tree, runs that row's check and turns its result into a pass, a skip or a
 * failure. runsReachWhatThePathNames then checks that the runs resolve links and missing names the
 * way a single path would, and that opening without links refuses one on the way.
 */
#include "FixtureTree.h"
#include "RawFiles.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/DirectoryReader.h"
#include "platform/FileDescriptor.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/FreedesktopTrash.h"
#include "platform/LocalFiles.h"
#include "platform/LongPath.h"
#include "platform/NoReplaceMove.h"
#include "platform/RawDirectory.h"
#include "platform/SizeWalk.h"

#include <QTest>

#include <cerrno>

#include <functional>
#include <map>

namespace {

// The size FixtureTree gives the file inside the deep folder; several checks compare against it.
constexpr qint64 DataBytes = FixtureTree::DeepDataBytes;

// A folder past PATH_MAX holding a folder and a file, and what a call did with them: empty when it did right.
struct Deep
{
    // Owns the temporary tree, so everything a check makes is removed with it.
    FixtureTree tree;
    QString folder; // the deep folder's full path
    QString data; // the file in it
};

using Check = std::function<QByteArray(Deep &)>;

const std::map<QString, Check> &checks()
{
    // Built once; std::map keeps the keys sorted, so the rows appear in name order.
    static const std::map<QString, Check> all{
        {"status",
         [](Deep &deep) -> QByteArray {
             const FileStatus status = FileStatus::of(deep.data);
             return status.exists && status.size == DataBytes ? QByteArray() : "the file is not seen";
         }},
        {"status through a link",
         [](Deep &deep) -> QByteArray {
             const QString link = deep.folder + QStringLiteral("/link");
             // The link's target "data" is relative, so it resolves inside the deep folder and
             // ofTarget must follow it to the file.
             if (!RawFiles::makeLink("data", FileName::encode(link)))
                 return "no link";
             return FileStatus::ofTarget(link).size == DataBytes ? QByteArray() : "the file is not seen";
         }},
        {"listing",
         [](Deep &deep) -> QByteArray {
             const auto entries = DirectoryReader::read(deep.folder, true);
             // The deep folder holds one folder and one file, so a complete listing has exactly
             // two entries.
             return entries && entries->size() == 2 ? QByteArray() : "not listed whole";
         }},
        {"raw listing",
         [](Deep &deep) -> QByteArray {
             RawDirectory folder(FileName::encode(deep.folder));
             RawDirectory::Type type;
             qsizetype length = 0;
             int names = 0;
             // Exactly two names means the dot entries are not counted and nothing is cut short.
             while (folder.nextEntry(&type, &length))
                 ++names;
             return names == 2 ? QByteArray() : "not listed whole";
         }},
        {"held folder",
         [](Deep &deep) -> QByteArray {
             const auto names = FolderHandle::open(deep.folder).names();
             return names && names->size() == 2 ? QByteArray() : "not opened";
         }},
        {"size",
         [](Deep &deep) -> QByteArray {
             const SizeWalk::Totals totals = SizeWalk().measure(FileName::encode(deep.folder));
             // The walk must count the one inner folder and the one file, report nothing
             // unreadable, and total at least the file's bytes.
             return totals.files == 1 && totals.folders == 1 && totals.bytes >= DataBytes && totals.unreadable == 0
                 ? QByteArray()
                 : "not measured";
         }},
        {"file contents",
         [](Deep &deep) -> QByteArray {
             const auto read = LocalFiles::readRegularFilePrefix(deep.data, 10);
             // The file is filled with 'x', so its first ten bytes must all be 'x'.
             return read == QByteArray(10, 'x') ? QByteArray() : "not read";
         }},
        {"new folder",
         [](Deep &deep) -> QByteArray {
             const QString made = deep.folder + QStringLiteral("/made");
             // makeFolder returns 0 on success; the status check shows a folder really exists at
             // the long path.
             return LocalFiles::makeFolder(made) == 0 && FileStatus::of(made).isDirectory() ? QByteArray() : "not made";
         }},
        {"real path",
         [](Deep &deep) -> QByteArray {
             // There are no links on the way, so the resolved path must equal the one given.
             return LocalFiles::canonicalPath(FileName::encode(deep.data)) == FileName::encode(deep.data)
                 ? QByteArray()
                 : "not resolved";
         }},
        {"rename",
         [](Deep &deep) -> QByteArray {
             const QString renamed = deep.folder + QStringLiteral("/renamed");
             const MoveOutcome moved = NoReplaceMove::rename(deep.data, renamed);
             // On failure the move's own message becomes the reason shown.
             return moved.ok && FileStatus::of(renamed).size == DataBytes ? QByteArray() : moved.message.toUtf8();
         }},
        {"copy to another disk and back",
         [](Deep &deep) -> QByteArray {
             const std::unique_ptr<TempFolder> other =
                 TempFolder::onOtherFileSystem(FileName::encode(deep.tree.root()));
             // Without a second file system a cross-device move cannot be tried, so the row is
             // skipped, not failed.
             if (!other)
                 return "skip: no second file system";
             const QString away = other->path() + QStringLiteral("/away");
             const MoveOutcome there = NoReplaceMove::copyThenRemove(deep.folder, away);
             // The move away must also remove the source before the way back is tried.
             if (!there.ok || FileStatus::of(deep.folder).exists)
                 return "not moved away: " + there.message.toUtf8();
             const MoveOutcome back = NoReplaceMove::copyThenRemove(away, deep.folder);
             return back.ok && FileStatus::of(deep.data).size == DataBytes ? QByteArray()
                                                                           : "not moved back: " + back.message.toUtf8();
         }},
        {"Trash",
         [](Deep &deep) -> QByteArray {
             // Home and the data folder lie inside the tree, so the trash it uses is made inside
             // the temporary tree as well.
             FreedesktopTrash trash(deep.tree.path("home"), deep.tree.path("home/.local/share"));
             const TrashOutcome outcome = trash.moveToTrash(deep.data);
             return outcome.ok && !FileStatus::of(deep.data).exists
                     && FileStatus::of(outcome.trashedPath).size == DataBytes
                 ? QByteArray()
                 : outcome.message.toUtf8();
         }},
    };
    return all;
}

} // namespace

// Every call on a path is made whatever its length: past PATH_MAX the folders on its way are opened in runs.
class LongPathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callsReachPastPathMax_data()
    {
        QTest::addColumn<QString>("call");
        for (const auto &[call, check] : checks())
            QTest::newRow(qPrintable(call)) << call;
    }
    void callsReachPastPathMax()
    {
        QFETCH(QString, call);
        Deep deep;
        deep.folder = deep.tree.deepFolder(QStringLiteral("home/top"));
        // 4096 bytes is PATH_MAX on Linux; this makes sure the encoded path really goes past it.
        QVERIFY(FileName::encode(deep.folder).size() > 4096);
        deep.data = deep.folder + QStringLiteral("/data");
        const QByteArray failure = checks().at(call)(deep);
        if (failure.startsWith("skip: "))
            QSKIP(failure.mid(6).constData());
        QVERIFY2(failure.isEmpty(), failure.constData());
    }

    // What a path names is what its runs reach: a link on the way is followed, a name missing on the way fails as
    // the whole path would.
    void runsReachWhatThePathNames()
    {
        FixtureTree tree;
        // The chain path begins with "real", so chain.mid(4) is the rest of it, and "via" plus
        // that names the same folders through the link.
        const QString chain = tree.longChain(QStringLiteral("real"), 5000);
        QVERIFY(!chain.isEmpty());
        tree.file(chain + QStringLiteral("/data"), 3);
        QVERIFY(!tree.link("via", tree.path("real")).isEmpty());
        QString throughLink = tree.path(QStringLiteral("via") + chain.mid(4) + QStringLiteral("/data"));
        // Status through the link must reach the three-byte file at the end of the long chain.
        QCOMPARE(FileStatus::of(throughLink).size, 3);
        QVERIFY(LongPath::isTooLong(FileName::encode(throughLink).constData()));

        // "gone" does not exist, so resolving fails at the first name, and the error must be
        // ENOENT, as for one short path.
        const QString missing = tree.path(QStringLiteral("gone") + chain.mid(4) + QStringLiteral("/data"));
        const FileStatus none = FileStatus::of(missing);
        QVERIFY(!none.exists);
        QCOMPARE(none.error, ENOENT);

        // Through no link at all: the link on the way is refused.
        QVERIFY(
            FileDescriptor(LongPath::openFolderWithoutLinks(FileName::encode(tree.path(chain)).constData())).isOpen());
        const FileDescriptor refused(LongPath::openFolderWithoutLinks(
            FileName::encode(tree.path(QStringLiteral("via") + chain.mid(4))).constData()));
        QVERIFY(!refused.isOpen());
        // The refusal must come from the link on the way, which leaves errno set to ELOOP.
        QCOMPARE(errno, ELOOP);
    }
};

QUILLMERE_TEST(LongPathTest)
#include "tst_LongPath.moc"
