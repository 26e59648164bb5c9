#include "FixtureTree.h"
#include "ReadOnlyFolder.h"
#include "TestRegistry.h"

#include "platform/FileLock.h"
#include "platform/FileName.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <unistd.h>

// The lock two processes writing one file take around each change: a second holder waits a bounded time and
// is told so, and a lock file that is not a plain file of its own is never used.
class FileLockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aHeldLockKeepsOthersOutForABoundedWait()
    {
        FixtureTree tree;
        const QString path = tree.path("history.json.lock");
        FileLock first(path);
        QCOMPARE(first.lock(0), FileLock::State::Locked);
        QVERIFY(QFile::exists(path));

        // Each lock opens the file on its own, so one process holds them as two processes would.
        FileLock second(path);
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(second.lock(100), FileLock::State::Busy);
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));

        first.unlock();
        QCOMPARE(second.lock(0), FileLock::State::Locked);
        {
            FileLock third(path);
            QCOMPARE(third.lock(0), FileLock::State::Busy);
        }
        // Gone with its holder.
        second.unlock();
        FileLock fourth(path);
        QCOMPARE(fourth.lock(0), FileLock::State::Locked);
    }

    void aLockFileThatIsNotAPlainFileIsNotUsed_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<FileLock::State>("state");
        QTest::newRow("a link to a file") << "link" << FileLock::State::Unusable;
        QTest::newRow("a dangling link") << "dangling" << FileLock::State::Unusable;
        QTest::newRow("a folder") << "folder" << FileLock::State::Unusable;
        QTest::newRow("a FIFO") << "fifo" << FileLock::State::Unusable;
        QTest::newRow("a missing folder") << "missing" << FileLock::State::Unavailable;
    }
    void aLockFileThatIsNotAPlainFileIsNotUsed()
    {
        QFETCH(QString, what);
        QFETCH(FileLock::State, state);
        FixtureTree tree;
        const QString target = tree.file("elsewhere", QByteArray("keep"));
        QString path = tree.path("history.json.lock");
        if (what == "link")
            tree.link("history.json.lock", target);
        else if (what == "dangling")
            tree.link("history.json.lock", tree.path("nothing"));
        else if (what == "folder")
            tree.folder("history.json.lock");
        else if (what == "fifo")
            tree.fifo("history.json.lock");
        else
            path = tree.path("gone/history.json.lock");

        FileLock lock(path);
        QCOMPARE(lock.lock(0), state);
        QVERIFY(lock.error() != 0);
        QCOMPARE(FixtureTree::contents(target), QByteArray("keep"));
    }

    // A lock file that cannot be made says why: the read-only place, not the missing file a read-only retry finds.
    void aLockThatCannotBeMadeSaysWhy()
    {
        FixtureTree tree;
        const QString folder = tree.folder("state");
        ReadOnlyFolder readOnly(FileName::encode(folder));
        if (!readOnly.isReadOnly())
            QSKIP(qPrintable(readOnly.error()));
        FileLock lock(folder + "/history.json.lock");
        QCOMPARE(lock.lock(0), FileLock::State::Unavailable);
        // As root the folder is a read-only mount; for anyone else its mode keeps them out.
        QCOMPARE(lock.error(), ::geteuid() == 0 ? EROFS : EACCES);
    }

    // What can never be locked is moved aside whole, never over anything, and a lock file of its own takes its place.
    void somethingThatIsNotALockFileIsSetAside_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a FIFO") << "fifo";
    }
    void somethingThatIsNotALockFileIsSetAside()
    {
        QFETCH(QString, what);
        FixtureTree tree;
        const QString target = tree.file("elsewhere", QByteArray("keep"));
        if (what == "link")
            tree.link("history.json.lock", target);
        else if (what == "folder")
            tree.file("history.json.lock/inside", QByteArray("kept"));
        else
            tree.fifo("history.json.lock");
        tree.file("taken", QByteArray("taken"));

        FileLock lock(tree.path("history.json.lock"));
        QCOMPARE(lock.lock(0), FileLock::State::Unusable);
        // A name already taken is never written over.
        QVERIFY(!lock.setAside("taken"));
        QCOMPARE(FixtureTree::contents(tree.path("taken")), QByteArray("taken"));
        QVERIFY(lock.setAside("history.json.lock.aside"));
        QCOMPARE(lock.lock(0), FileLock::State::Locked);
        QVERIFY(QFileInfo(tree.path("history.json.lock")).isFile());
        QVERIFY(!QFileInfo(tree.path("history.json.lock")).isSymLink());

        const QFileInfo aside(tree.path("history.json.lock.aside"));
        QCOMPARE(aside.isSymLink(), what == "link");
        QCOMPARE(aside.isDir(), what == "folder");
        QCOMPARE(FixtureTree::contents(target), QByteArray("keep"));
        if (what == "folder")
            QCOMPARE(FixtureTree::contents(tree.path("history.json.lock.aside/inside")), QByteArray("kept"));

        // Another writer that saw the old one finds the path free and sets nothing aside.
        FileLock late(tree.path("history.json.lock"));
        QVERIFY(late.setAside("history.json.lock.again"));
        QVERIFY(!FixtureTree::exists(tree.path("history.json.lock.again")));
        QCOMPARE(late.lock(0), FileLock::State::Busy);
    }
};

QUILLMERE_TEST(FileLockTest)
#include "tst_FileLock.moc"
