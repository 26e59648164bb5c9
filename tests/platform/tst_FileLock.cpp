#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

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
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a missing folder") << "missing";
    }
    void aLockFileThatIsNotAPlainFileIsNotUsed()
    {
        QFETCH(QString, what);
        FixtureTree tree;
        const QString target = tree.file("elsewhere", QByteArray("keep"));
        QString path = tree.path("history.json.lock");
        if (what == "link")
            tree.link("history.json.lock", target);
        else if (what == "folder")
            tree.folder("history.json.lock");
        else
            path = tree.path("gone/history.json.lock");

        FileLock lock(path);
        QCOMPARE(lock.lock(0), FileLock::State::Unavailable);
        QVERIFY(lock.error() != 0);
        QCOMPARE(FixtureTree::contents(target), QByteArray("keep"));
    }
};

QUILLMERE_TEST(FileLockTest)
#include "tst_FileLock.moc"
