#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/FileReplacer.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

// A file the program replaces is replaced only by a whole new one: a write that
// fails keeps the old file byte for byte and leaves nothing beside it.
class FileReplacerTest : public QObject
{
    Q_OBJECT

    static mode_t mode(const QString &path)
    {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void replacesWholeAndKeepsThePermissions_data()
    {
        QTest::addColumn<int>("sync");
        QTest::newRow("durable") << int(FileReplacer::Sync::Durable);
        QTest::newRow("checked") << int(FileReplacer::Sync::Checked);
    }
    void replacesWholeAndKeepsThePermissions()
    {
        QFETCH(int, sync);
        FixtureTree tree;
        const QString path = tree.file("history.json", QByteArray("old"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QString error;
        QVERIFY2(FileReplacer::replace(path, "new contents", &error, FileReplacer::Sync(sync)), qPrintable(error));
        QCOMPARE(FixtureTree::contents(path), QByteArray("new contents"));
        QCOMPARE(mode(path), mode_t(0640));
        QCOMPARE(entries(tree.root()), QStringList{"history.json"});

        // A new file is the user's alone.
        const QString fresh = tree.path("export.csv");
        QVERIFY(FileReplacer::replace(fresh, "a,b\n", &error));
        QCOMPARE(FixtureTree::contents(fresh), QByteArray("a,b\n"));
        QCOMPARE(mode(fresh), mode_t(0600));
    }

    void aLinkIsWrittenThrough()
    {
        FixtureTree tree;
        const QString real = tree.file("dotfiles/settings.ini", QByteArray("old"));
        const QString link = tree.link("settings.ini", real);
        QString error;
        QVERIFY2(FileReplacer::replace(link, "new", &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(FixtureTree::contents(real), QByteArray("new"));
    }

    void aFailedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("300 bytes") << QByteArray(300, 'h');
    }
    void aFailedWriteKeepsTheOldFile()
    {
        QFETCH(QByteArray, contents);
        FixtureTree tree;
        const QString path = tree.file("history.json", contents);
        QString error;
        bool replaced = true;
        {
            // A disk with 64 bytes left.
            const FileSizeLimit limit(64);
            QVERIFY(limit.isSet());
            replaced = FileReplacer::replace(path, QByteArray(4096, 'n'), &error);
        }
        QVERIFY(!replaced);
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(FixtureTree::contents(path), contents);
        QCOMPARE(entries(tree.root()), QStringList{"history.json"});
    }

    void aFolderThatCannotTakeTheFileSaysSo()
    {
        FixtureTree tree;
        QString error;
        QVERIFY(!FileReplacer::replace(tree.path("missing/history.json"), "x", &error));
        QVERIFY(!error.isEmpty());
        // A folder in the way is not replaced.
        tree.folder("history.json/inside");
        QVERIFY(!FileReplacer::replace(tree.path("history.json"), "x", &error));
        QVERIFY(QFileInfo(tree.path("history.json/inside")).isDir());
        QCOMPARE(entries(tree.root()), QStringList{"history.json"});
    }
};

QUILLMERE_TEST(FileReplacerTest)
#include "tst_FileReplacer.moc"
