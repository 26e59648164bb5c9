/*
 * Checks that FolderHandle::status reports a held folder's inode, device and mode even after the
 * folder loses its search bit. The folder is opened while still searchable, and only then is its
 * mode changed. status is then read inside Unprivileged::run, so a privileged caller's right to
 * enter any folder cannot hide the case. The lambda returns an empty string on success, or a
 * description of what differed.
 */
#include "FixtureTree.h"
#include "TestRegistry.h"
#include "Unprivileged.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"

#include <QTest>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

class FolderHandleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusOfAFolderItsOwnerCannotEnter_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644, no search bit") << 0644;
        QTest::newRow("0444, read-only") << 0444;
        QTest::newRow("0000") << 0000;
        QTest::newRow("0755") << 0755;
    }

    // A held folder is looked at through its descriptor: a lookup of "." inside it would need its search bit.
    void statusOfAFolderItsOwnerCannotEnter()
    {
        QFETCH(int, mode);
        FixtureTree tree;
        tree.file("folder/inside", 2000);
        const QByteArray path = FileName::encode(tree.path("folder"));
        // The inode and device taken now identify the same folder after its mode changes.
        struct stat expected {};
        QVERIFY(::lstat(path.constData(), &expected) == 0);
        QVERIFY(Unprivileged::handOver(FileName::encode(tree.root())));
        const FolderHandle folder = FolderHandle::open(tree.path("folder"));
        QVERIFY(folder.isOpen());
        // The mode changes only after the folder is opened, so opening never sees the missing bit.
        QVERIFY(::chmod(path.constData(), mode_t(mode)) == 0);

        const Unprivileged::Outcome outcome = Unprivileged::run([&]() -> QByteArray {
            const FileStatus status = folder.status();
            if (!status.exists)
                return QByteArray("no status: ") + std::strerror(status.error);
            if (!status.isDirectory() || status.inode != quint64(expected.st_ino)
                || status.device != quint64(expected.st_dev) || status.mode != quint32(mode))
                return "another status: inode " + QByteArray::number(status.inode) + ", mode "
                       + QByteArray::number(status.mode, 8);
            return {};
        });
        ::chmod(path.constData(), 0755);
        // When Unprivileged::run could not run the code at all, the test is skipped with its
        // reason rather than failed.
        if (!outcome.ran)
            QSKIP(outcome.why.constData());
        QVERIFY2(outcome.failure.isEmpty(), outcome.failure.constData());
    }
};

QUILLMERE_TEST(FolderHandleTest)
#include "tst_FolderHandle.moc"
