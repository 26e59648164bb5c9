/*
 * Tests FileReplacer::replace, which puts new contents in place of a file as a whole. Each test
 * builds a FixtureTree, calls replace with a path and contents, and checks the contents, the mode,
 * owner or group, and the folder listing. The listing check shows that no scratch file is left
 * beside the target. Failures are forced by links to unusable targets, a FileSizeLimit, a missing
 * parent and a folder where the file should be. Each failure must return false with an error and
 * leave what was there unchanged. scratchName is also checked directly for names at the 255-byte
 * limit.
 */
#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/FileReplacer.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// A file the program replaces is replaced only by a whole new one: a write that
// fails keeps the old file byte for byte and leaves nothing beside it.
class FileReplacerTest : public QObject
{
    Q_OBJECT

    static mode_t mode(const QString &path)
    {
        // Keeps only the permission bits, setuid, setgid and sticky included. A failed stat gives
        // 0, which matches none of the modes the tests expect.
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    static QStringList entries(const QString &folder)
    {
        // Hidden and system entries are listed too, so a dot-named scratch file or a leftover FIFO
        // would show up in the comparisons.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void replacesWholeAndKeepsThePermissions_data()
    {
        // The Sync mode is carried as an int in the table and cast back to the enum in the test.
        QTest::addColumn<int>("sync");
        QTest::newRow("durable") << int(FileReplacer::Sync::Durable);
        QTest::newRow("checked") << int(FileReplacer::Sync::Checked);
    }
    void replacesWholeAndKeepsThePermissions()
    {
        QFETCH(int, sync);
        FixtureTree tree;
        const QString path = tree.file("history.json", QByteArray("old"));
        // 0640 differs from the 0600 a fresh file gets, so the mode check below shows the old mode
        // was kept.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QString error;
        QVERIFY2(FileReplacer::replace(path, "new contents", &error, FileReplacer::Sync(sync)), qPrintable(error));
        QCOMPARE(FixtureTree::contents(path), QByteArray("new contents"));
        QCOMPARE(mode(path), mode_t(0640));
        // Only the target is in the folder after success: nothing else is left beside it.
        QCOMPARE(entries(tree.root()), QStringList{"history.json"});

        // A new file is the user's alone.
        const QString fresh = tree.path("export.csv");
        // Called without the Sync and NewFile arguments on a path that does not exist yet. The
        // mode check below expects 0600 for that default.
        QVERIFY(FileReplacer::replace(fresh, "a,b\n", &error));
        QCOMPARE(FixtureTree::contents(fresh), QByteArray("a,b\n"));
        QCOMPARE(mode(fresh), mode_t(0600));
    }

    // A link is written through only to a regular file the user may write (a settings file kept in a dotfiles
    // folder); to anything else the write fails, says why, and leaves the target as it was.
    void aLinkIsWrittenThroughOnlyToAFileTheUserMayWrite_data()
    {
        // target picks what the link leads to. refusal is text the error must contain, and is
        // empty when the write should succeed.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the user's own file") << "file" << QString();
        QTest::newRow("a read-only file") << "read-only"
                                          << "which you may not write to";
        QTest::newRow("a folder") << "folder"
                                  << "which isn't a regular file";
        QTest::newRow("a FIFO") << "fifo"
                                << "which isn't a regular file";
        QTest::newRow("nothing") << "nothing"
                                 << "a link that leads to no file";
    }
    void aLinkIsWrittenThroughOnlyToAFileTheUserMayWrite()
    {
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        FixtureTree tree;
        QString real = tree.path("dotfiles/settings.ini");
        // For "nothing", real stays a bare path with nothing made at it, so the link leads
        // nowhere.
        if (target == u"file" || target == u"read-only")
            real = tree.file("dotfiles/settings.ini", QByteArray("old"));
        else if (target == u"folder")
            real = tree.folder("dotfiles/settings.ini");
        else if (target == u"fifo")
            real = tree.fifo("dotfiles/settings.ini");
        if (target == u"read-only")
            QVERIFY(::chmod(QFile::encodeName(real).constData(), 0444) == 0);
        const QString link = tree.link("settings.ini", real);
        QString error;
        // replace must return true exactly when no refusal is expected.
        QCOMPARE(FileReplacer::replace(link, "new", &error), refusal.isEmpty());
        // The link itself survives either way. A success writes through it rather than putting a
        // regular file in its place.
        QVERIFY(QFileInfo(link).isSymLink());
        if (refusal.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(FixtureTree::contents(real), QByteArray("new"));
        } else {
            // The message starts with the link's own path, not the target's, and then gives the
            // reason.
            QVERIFY2(error.startsWith("Couldn't write " + link + ": ") && error.contains(refusal), qPrintable(error));
            struct stat status
            {
            };
            // lstat examines the folder or FIFO as it is. It fails only in the "nothing" case,
            // where the target must still not have been created.
            const bool there = ::lstat(QFile::encodeName(real).constData(), &status) == 0;
            QCOMPARE(there, target != u"nothing");
            if (target == u"read-only")
                QCOMPARE(FixtureTree::contents(real), QByteArray("old"));
            // The folder and the FIFO must still be what they were, not swapped for a regular
            // file.
            QVERIFY(target != u"folder" || S_ISDIR(status.st_mode));
            QVERIFY(target != u"fifo" || S_ISFIFO(status.st_mode));
        }
        // The dotfiles folder holds only the target, or stays empty when there was none, so no
        // scratch file was left there.
        QCOMPARE(entries(tree.path("dotfiles")), target == u"nothing" ? QStringList() : QStringList{"settings.ini"});
    }

    void aFailedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        // A 300-byte old file is larger than the 64-byte limit lets anything be written, so it can
        // match afterwards only if it was never rewritten.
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
            // 4096 bytes overshoot the 64-byte limit, so the write has to fail part way.
            replaced = FileReplacer::replace(path, QByteArray(4096, 'n'), &error);
        }
        QVERIFY(!replaced);
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(FixtureTree::contents(path), contents);
        // No partly written file is left next to the original.
        QCOMPARE(entries(tree.root()), QStringList{"history.json"});
    }

    // The new file is written under a hidden name beside the old one: a name at the file system's limit
    // still leaves room for it.
    void aNameAtTheLimitIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("name");
        // With the seven-character tag used below, scratchName adds 13 bytes: a leading '.' and a
        // trailing '.0123456.new'. So 243 is the shortest name that must be cut, since 243 + 13 =
        // 256 > 255.
        QTest::newRow("243 bytes") << QByteArray(243, 'n');
        QTest::newRow("255 bytes") << QByteArray(255, 'n');
        // 127 two-byte characters make 254 bytes, so any cut must fall between characters.
        QTest::newRow("254 bytes of two-byte characters") << QString(127, QChar(0xe9)).toUtf8();
        // 251 one-byte characters plus one four-byte character make 255 bytes.
        QTest::newRow("255 bytes ending in a four-byte character")
            << QByteArray(251, 'n') + QStringLiteral("📁").toUtf8();
        QTest::newRow("a short name") << QByteArray("history.json");
    }
    void aNameAtTheLimitIsReplaced()
    {
        QFETCH(QByteArray, name);
        FixtureTree tree;
        const QString path = tree.file(QString::fromUtf8(name), QByteArray("old"));
        QString error;
        QVERIFY2(FileReplacer::replace(path, "new", &error), qPrintable(error));
        QCOMPARE(FixtureTree::contents(path), QByteArray("new"));
        QCOMPARE(entries(tree.root()), QStringList{QString::fromUtf8(name)});

        // Recognisably ours, and cut, when it must be, at a whole character.
        const QByteArray scratch = FileReplacer::scratchName(name, 255, "0123456");
        QVERIFY(scratch.size() <= 255);
        QVERIFY(scratch.startsWith('.') && scratch.endsWith(".0123456.new"));
        // Dropping the leading '.' and the 12 bytes of '.0123456.new' leaves the part of the name
        // that was kept.
        const QByteArray kept = scratch.mid(1, scratch.size() - 13);
        QVERIFY(name.startsWith(kept));
        // The kept part survives a UTF-8 round trip and holds no replacement character, so no
        // multi-byte character was split.
        QCOMPARE(QString::fromUtf8(kept).toUtf8(), kept);
        QVERIFY(!QString::fromUtf8(kept).contains(QChar::ReplacementCharacter));
        // Only a name that fits with its 13 added bytes must be kept whole: 242 + 13 = 255 fits,
        // 243 does not.
        if (name.size() + 13 <= 255)
            QCOMPARE(kept, name);
    }

    // Written over by its owner (or by the administrator), a file keeps its group and owner, not the writer's.
    void aReplacedFileKeepsItsGroup()
    {
        FixtureTree tree;
        const QString path = tree.file("shared.csv", QByteArray("old"));
        const QByteArray encoded = QFile::encodeName(path);
        uid_t owner = ::geteuid();
        gid_t group = 0;
        // When run as root, the file is handed to ids other than root's, so a replacement that
        // took the writer's ids would show.
        if (owner == 0) {
            owner = 65534;
            group = 100;
        } else {
            // A group of the user's own other than the one new files get.
            gid_t groups[64];
            // If getgroups fails it returns -1. The loop then runs zero times, group stays 0, and
            // the test skips.
            const int count = ::getgroups(64, groups);
            for (int i = 0; i < count && group == 0; ++i) {
                if (groups[i] != ::getegid())
                    group = groups[i];
            }
            if (group == 0)
                QSKIP("the user belongs to no second group");
        }
        // A user may move their own file to one of their own groups without privilege. Root may
        // set any owner and group.
        QVERIFY(::chown(encoded.constData(), owner, group) == 0);
        QVERIFY(::chmod(encoded.constData(), 0640) == 0);
        QString error;
        QVERIFY2(FileReplacer::replace(path, "new", &error), qPrintable(error));
        struct stat info;
        QVERIFY(::stat(encoded.constData(), &info) == 0);
        QCOMPARE(FixtureTree::contents(path), QByteArray("new"));
        QCOMPARE(info.st_gid, group);
        QCOMPARE(info.st_uid, owner);
        // The mode set after chown must survive too.
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
    }

    // A new file of the program's own is private whatever the umask; a new document is made as the umask makes
    // the user's files.
    void aNewFileFollowsWhatItIs_data()
    {
        // The enum value and the umask travel as ints and are cast back in the test.
        QTest::addColumn<int>("newFile");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("expected");
        const int program = int(FileReplacer::NewFile::Private);
        const int document = int(FileReplacer::NewFile::Document);
        // Private files come out 0600 whatever the umask. Documents follow the umask, which masks
        // bits out of 0666: 0666 & ~022 = 0644, 0666 & ~002 = 0664, 0666 & ~077 = 0600.
        QTest::newRow("program's file, umask 022") << program << 022 << 0600;
        QTest::newRow("program's file, umask 000") << program << 0 << 0600;
        QTest::newRow("document, umask 022") << document << 022 << 0644;
        QTest::newRow("document, umask 002") << document << 02 << 0664;
        QTest::newRow("document, umask 077") << document << 077 << 0600;
    }
    void aNewFileFollowsWhatItIs()
    {
        QFETCH(int, newFile);
        QFETCH(int, umask);
        QFETCH(int, expected);
        FixtureTree tree;
        const QString path = tree.path("new.csv");
        // umask is process-wide, so the old value is put back right after the call, before any
        // check can end the test early.
        const mode_t saved = ::umask(mode_t(umask));
        QString error;
        const bool replaced =
            FileReplacer::replace(path, "a,b\n", &error, FileReplacer::Sync::Checked, FileReplacer::NewFile(newFile));
        ::umask(saved);
        QVERIFY2(replaced, qPrintable(error));
        QCOMPARE(mode(path), mode_t(expected));
    }

    void aFolderThatCannotTakeTheFileSaysSo()
    {
        FixtureTree tree;
        QString error;
        // The parent folder does not exist, so the call fails with a message.
        QVERIFY(!FileReplacer::replace(tree.path("missing/history.json"), "x", &error));
        QVERIFY(!error.isEmpty());
        // A folder in the way is not replaced.
        tree.folder("history.json/inside");
        // A folder already at the path makes replace fail. The folder and its content stay, and
        // nothing is added beside it.
        QVERIFY(!FileReplacer::replace(tree.path("history.json"), "x", &error));
        QVERIFY(QFileInfo(tree.path("history.json/inside")).isDir());
        QCOMPARE(entries(tree.root()), QStringList{"history.json"});
    }
};

QUILLMERE_TEST(FileReplacerTest)
#include "tst_FileReplacer.moc"
