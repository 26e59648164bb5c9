/*
 * Tests NoReplaceMove, which moves a file, folder or link without ever replacing an item already
 * at the target. Most cases run over three routes: a plain move, a copy then remove, and a rename
 * without the no-replace flag. Each route must refuse an existing target with EEXIST, and must
 * carry every kind of item over whole, as RawFiles snapshots taken before and after show. Further
 * cases cover a copy killed part-way, a real second file system, a copy that fails or cannot
 * remove its source, and a folder moved into itself. A last group uses a stop flag that a hook
 * sets at a chosen look; after the stop, the source must be as before and nothing may be left at
 * the target.
 */
#include "CutShortCopy.h"
#include "RawFiles.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/NoReplaceMove.h"

#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The looks a copy takes at its stop flag, and the one at which the flag is set.
std::atomic<int> s_looks{0};
// The look number at which countLook sets s_stop. A value of 0 means no look sets it, because the
// flag was already set before the move.
std::atomic<int> s_stopAt{0};
std::atomic<bool> s_stop{false};

// Installed as the step hook, it counts each look and raises the stop flag on the chosen one. The
// count is pre-incremented, so the first look is 1 and a stopAt of 0 never matches.
void countLook()
{
    if (++s_looks == s_stopAt.load())
        s_stop.store(true);
}

} // namespace

class NoReplaceMoveTest : public QObject
{
    Q_OBJECT

private:
    // "copy": the route a move across file systems takes, on this one; "without flag": the route of a
    // file system that refuses RENAME_NOREPLACE.
    static const QList<QByteArray> &routes()
    {
        static const QList<QByteArray> all{"rename", "copy", "without flag"};
        return all;
    }
    // Maps a route name to the NoReplaceMove call under test. Any name other than copy or without
    // flag takes the plain move.
    static MoveOutcome moveBy(const QByteArray &route, const QByteArray &from, const QByteArray &to)
    {
        const QString source = FileName::decode(from);
        const QString target = FileName::decode(to);
        if (route == "copy")
            return NoReplaceMove::copyThenRemove(source, target);
        if (route == "without flag")
            return NoReplaceMove::renameWithoutFlag(source, target);
        return NoReplaceMove::move(source, target);
    }

    // A folder holding a bit of everything a move must carry over.
    static bool buildTree(const QByteArray &root)
    {
        // Builds folders with modes 0750 and 0700, a file with mode 0640, an empty file, and a
        // 300000-byte file under the undecodable name. It adds a link from inner to plain.txt, a
        // dangling link and an empty folder, and stops at the first helper that fails.
        return RawFiles::makeFolder(root, 0750) && RawFiles::writeFile(root + "/plain.txt", "plain", 0640)
                && RawFiles::writeFile(root + "/empty", "") && RawFiles::makeFolder(root + "/inner", 0700)
                && RawFiles::writeFile(root + "/inner/caf\xe9 \xff.bin", QByteArray(300000, '\x5a'))
                && RawFiles::makeLink("../plain.txt", root + "/inner/link")
                && RawFiles::makeLink("nowhere", root + "/dangling") && RawFiles::makeFolder(root + "/inner/none");
    }

    static QByteArray tempPath(const TempFolder &dir) { return dir.bytes(); }

private Q_SLOTS:
    void refusesExistingTarget_data()
    {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("kind");
        // Three routes by two sources by three targets gives 18 rows.
        for (const QByteArray &route : routes()) {
            for (const char *source : {"file", "folder"}) {
                for (const char *kind : {"file", "empty folder", "dangling link"})
                    QTest::addRow("%s: %s onto %s", route.constData(), source, kind) << route << QByteArray(source)
                                                                                      << QByteArray(kind);
            }
        }
    }
    void refusesExistingTarget()
    {
        QFETCH(QByteArray, route);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, kind);
        TempFolder dir;
        const QByteArray sourcePath = tempPath(dir) + "/source";
        const QByteArray target = tempPath(dir) + "/target";
        if (source == "file")
            QVERIFY(RawFiles::writeFile(sourcePath, "new"));
        else
            QVERIFY(RawFiles::makeFolder(sourcePath));
        // A dangling link in the way counts as existing too, so the check must judge the link
        // itself, not its target.
        if (kind == "file")
            QVERIFY(RawFiles::writeFile(target, "keep"));
        else if (kind == "empty folder")
            QVERIFY(RawFiles::makeFolder(target));
        else
            QVERIFY(RawFiles::makeLink("missing", target));
        // The snapshot covers the whole folder, so a refused move must leave both source and
        // target unchanged.
        const auto before = RawFiles::snapshot(tempPath(dir));

        const MoveOutcome outcome = moveBy(route, sourcePath, target);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.errorCode, EEXIST);
        QVERIFY(!outcome.message.isEmpty());
        QCOMPARE(RawFiles::snapshot(tempPath(dir)), before);
    }

    void movesEveryKindOfItem_data()
    {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QByteArray>("kind");
        // Every route with every kind gives 12 rows.
        for (const QByteArray &route : routes()) {
            for (const char *kind : {"file", "folder tree", "dangling link", "undecodable name"})
                QTest::addRow("%s: %s", route.constData(), kind) << route << QByteArray(kind);
        }
    }
    void movesEveryKindOfItem()
    {
        QFETCH(QByteArray, route);
        QFETCH(QByteArray, kind);
        TempFolder dir;
        QByteArray source = tempPath(dir) + "/source";
        const QByteArray target = tempPath(dir) + "/moved";
        if (kind == "file") {
            QVERIFY(RawFiles::writeFile(source, "contents", 0600));
        } else if (kind == "folder tree") {
            QVERIFY(buildTree(source));
        } else if (kind == "dangling link") {
            QVERIFY(RawFiles::makeLink("nowhere/at all", source));
        } else {
            // moveBy decodes this name to a QString, so the move can only find the source if
            // FileName::decode keeps every byte of it.
            source = tempPath(dir) + "/r\xe9sum\xe9 \"'%.txt";
            QVERIFY(RawFiles::writeFile(source, "bytes"));
        }
        // The source's snapshot is later compared with the target's, so contents, links and names
        // below must match exactly.
        const auto before = RawFiles::snapshot(source);

        const MoveOutcome outcome = moveBy(route, source, target);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(outcome.errorCode, 0);
        QVERIFY(!RawFiles::exists(source));
        QCOMPARE(RawFiles::snapshot(target), before);
        // Nothing left over beside the moved item: no second name, no temporary copy.
        QCOMPARE(RawFiles::names(tempPath(dir)), QList<QByteArray>{"moved"});
    }

    void copyCutShortNeverHasTheTargetsName()
    {
        TempFolder dir;
        const QByteArray source = tempPath(dir) + "/big.bin";
        const QByteArray target = tempPath(dir) + "/moved.bin";
        // 4 << 20 is 4,194,304 bytes.
        const QByteArray contents(4 << 20, '\x42');
        QVERIFY(RawFiles::writeFile(source, contents));

        // The child is killed part of the way through writing the copy, as a crash or a power cut would.
        const pid_t child = CutShortCopy::start(source, target);
        QVERIFY(child >= 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The child must have died from SIGXFSZ rather than exited. Afterwards the target's name
        // must be absent and the source intact.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);

        QVERIFY(!RawFiles::exists(target));
        QCOMPARE(RawFiles::readFile(source), contents);
    }

    void movesAcrossFileSystems()
    {
        TempFolder here;
        // Yields nothing when no second writable file system is found, and the case is then
        // skipped.
        const auto there = TempFolder::onOtherFileSystem(tempPath(here));
        if (!there)
            QSKIP("needs /dev/shm as a second, writable file system");
        const QByteArray source = tempPath(here) + "/tree";
        const QByteArray target = tempPath(*there) + "/tree";
        QVERIFY(buildTree(source));
        const auto before = RawFiles::snapshot(source);

        const MoveOutcome outcome = NoReplaceMove::move(FileName::decode(source), FileName::decode(target));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(!RawFiles::exists(source));
        QCOMPARE(RawFiles::snapshot(target), before);

        // Back again onto an item that is in the way: refused, nothing copied.
        QVERIFY(RawFiles::makeFolder(source));
        // source is now an empty folder. Moving back onto it must be refused with EEXIST before
        // anything is copied into it, and the tree on the other file system stays as it was.
        const MoveOutcome refused = NoReplaceMove::move(FileName::decode(target), FileName::decode(source));
        QCOMPARE(refused.errorCode, EEXIST);
        QVERIFY(RawFiles::names(source).isEmpty());
        QCOMPARE(RawFiles::snapshot(target), before);
    }

    void failedCopyTakesBackWhatItCopied()
    {
        TempFolder dir;
        const QByteArray source = tempPath(dir) + "/s";
        const QByteArray target = tempPath(dir) + "/t";
        QVERIFY(buildTree(source));
        // A socket cannot be copied, so the copy fails part of the way through.
        const QByteArray socketPath = source + "/inner/sock";
        // address is zero-filled, so copying fewer bytes than sun_path holds leaves the path
        // terminated. The size check before memcpy keeps the copy within bounds.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // bind creates the socket's entry in inner, and that entry stays after the descriptor is
        // closed.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        const auto before = RawFiles::snapshot(source);

        const MoveOutcome outcome = NoReplaceMove::copyThenRemove(FileName::decode(source), FileName::decode(target));
        // The copy must fail and leave no target, and the source, socket included, must still
        // match its snapshot.
        QVERIFY(!outcome.ok);
        QVERIFY(outcome.errorCode != 0);
        QVERIFY(!outcome.message.isEmpty());
        QVERIFY(!RawFiles::exists(target));
        QCOMPARE(RawFiles::snapshot(source), before);
    }

    void sourceThatCannotBeRemovedIsNotCopied()
    {
        // Skipped as root, for whom the folder's mode does not stop removal.
        if (::geteuid() == 0)
            QSKIP("the administrator may remove items from read-only folders");
        TempFolder dir;
        const QByteArray locked = tempPath(dir) + "/locked";
        QVERIFY(RawFiles::makeFolder(locked));
        QVERIFY(buildTree(locked + "/tree"));
        QVERIFY(RawFiles::writeFile(locked + "/file", "x"));
        // Mode 0555 takes write permission off locked, so nothing in it can be unlinked. The move
        // must fail with EACCES before any copy is left, for a folder and for a file alike.
        QCOMPARE(::chmod(locked.constData(), 0555), 0);
        const auto before = RawFiles::snapshot(locked);

        for (const QByteArray name : {"tree", "file"}) {
            const QByteArray target = tempPath(dir) + "/copy of " + name;
            const MoveOutcome outcome =
                    NoReplaceMove::copyThenRemove(FileName::decode(locked + '/' + name), FileName::decode(target));
            QCOMPARE(outcome.errorCode, EACCES);
            QVERIFY(!RawFiles::exists(target));
        }
        QCOMPARE(RawFiles::snapshot(locked), before);
    }

    void refusesMovingAFolderIntoItself()
    {
        TempFolder dir;
        const QByteArray source = tempPath(dir) + "/tree";
        QVERIFY(buildTree(source));
        const auto before = RawFiles::snapshot(source);
        const MoveOutcome outcome =
                NoReplaceMove::copyThenRemove(FileName::decode(source), FileName::decode(source + "/inner/none/x"));
        // The target lies inside the source. EINVAL is expected, the same error rename(2) gives in
        // that case, and the tree must be untouched.
        QCOMPARE(outcome.errorCode, EINVAL);
        QCOMPARE(RawFiles::snapshot(source), before);
    }

    // A stop cuts a copy across file systems short at its next look: everything copied goes again and the
    // source stays whole. A rename is one step and is never cut.
    void stopPutsTheSourceBack_data()
    {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("stopAt"); // the look at which the stop comes; 0: before the move
        QTest::addColumn<int>("errorCode");
        // The file is two and a half chunks: four looks while it is copied, then three while it is verified.
        QTest::newRow("file, before its first chunk")
                << QByteArray("copy") << QByteArray("file") << 1 << int(ECANCELED);
        QTest::newRow("file, between chunks") << QByteArray("copy") << QByteArray("file") << 2 << int(ECANCELED);
        QTest::newRow("file, while its copy is verified")
                << QByteArray("copy") << QByteArray("file") << 6 << int(ECANCELED);
        // Folders and links only: every look is one between entries.
        QTest::newRow("folders and links, between entries")
                << QByteArray("copy") << QByteArray("folders and links") << 3 << int(ECANCELED);
        // A stopAt of 0 sets the flag before the call, so the copy stops at its very first look.
        QTest::newRow("folder tree, stopped before") << QByteArray("copy") << QByteArray("folder tree") << 0
                                                     << int(ECANCELED);
        // Even with the flag set beforehand, the rename route expects success; errorCode 0 marks
        // this.
        QTest::newRow("rename, stopped before") << QByteArray("rename") << QByteArray("folder tree") << 0 << 0;
    }
    void stopPutsTheSourceBack()
    {
        QFETCH(QByteArray, route);
        QFETCH(QByteArray, kind);
        QFETCH(int, stopAt);
        QFETCH(int, errorCode);
        TempFolder dir;
        const QByteArray source = tempPath(dir) + "/source";
        const QByteArray out = tempPath(dir) + "/out";
        const QByteArray target = out + "/moved";
        QVERIFY(RawFiles::makeFolder(out));
        if (kind == "file") {
            // Each byte is i * 7 % 251. The period of 251 does not divide a power of two, so no
            // two chunks hold the same bytes.
            QByteArray contents(5 << 19, Qt::Uninitialized);
            for (qsizetype i = 0; i < contents.size(); ++i)
                contents[i] = char(i * 7 % 251);
            QVERIFY(RawFiles::writeFile(source, contents));
        } else if (kind == "folders and links") {
            QVERIFY(RawFiles::makeFolder(source) && RawFiles::makeFolder(source + "/a")
                    && RawFiles::makeFolder(source + "/b")
                    && RawFiles::makeLink("../b", source + "/a/to b") && RawFiles::makeLink("a", source + "/to a"));
        } else {
            QVERIFY(buildTree(source));
        }
        const auto before = RawFiles::snapshot(source);

        // Resets the shared counters for this row; the flag starts set only when stopAt is 0.
        s_looks = 0;
        s_stopAt = stopAt;
        s_stop = stopAt == 0;
        // The hook is installed only around the call and cleared right after, so no other case
        // counts looks.
        NoReplaceMove::setStepHookForTesting(countLook);
        const MoveOutcome outcome = route == "copy"
                ? NoReplaceMove::copyThenRemove(FileName::decode(source), FileName::decode(target), &s_stop)
                : NoReplaceMove::move(FileName::decode(source), FileName::decode(target), &s_stop);
        NoReplaceMove::setStepHookForTesting(nullptr);

        // errorCode 0 marks the rename row: the move must go through, and the target must match
        // the source's snapshot.
        if (errorCode == 0) {
            QVERIFY2(outcome.ok, qPrintable(outcome.message));
            QVERIFY(!RawFiles::exists(source));
            QCOMPARE(RawFiles::snapshot(target), before);
            return;
        }
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.errorCode, errorCode);
        QVERIFY(!outcome.message.isEmpty());
        // It stopped at the first look after the stop came.
        QCOMPARE(s_looks.load(), qMax(stopAt, 1));
        QCOMPARE(RawFiles::snapshot(source), before);
        // Nothing under the target's name, and no partial copy beside it.
        QVERIFY(RawFiles::names(out).isEmpty());
    }

    void existenceDoesNotFollowLinks_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << QByteArray("file") << true;
        QTest::newRow("dangling link") << QByteArray("dangling link") << true;
        QTest::newRow("missing") << QByteArray("missing") << false;
    }
    void existenceDoesNotFollowLinks()
    {
        QFETCH(QByteArray, kind);
        QFETCH(bool, exists);
        TempFolder dir;
        const QByteArray path = tempPath(dir) + "/item \xe9";
        if (kind == "file")
            QVERIFY(RawFiles::writeFile(path, "x"));
        else if (kind == "dangling link")
            QVERIFY(RawFiles::makeLink("nowhere", path));
        // exists must report the dangling link as present, judging the link itself rather than its
        // target.
        QCOMPARE(NoReplaceMove::exists(FileName::decode(path)), exists);
    }
};

QUILLMERE_TEST(NoReplaceMoveTest)
#include "tst_NoReplaceMove.moc"
