/*
 * Tests FileSystemService's file operations on real fixture files, with HOME pointed at a fresh
 * temporary folder for each test so that any real Trash move lands in that folder's
 * .local/share/Trash. It covers Trash moves that are done for real, answered by a ScriptedTrash,
 * or refused through FakeTrash. It also covers the admin move carried out through FakeAdminRunner,
 * renaming and folder creation with their name checks, text previews, and opening a terminal
 * through FakeTerminalLauncher. Each helper object is built before the service call whose answer
 * it supplies and lives through that call; ScriptedTrash puts itself in as the Trash instance for
 * its lifetime.
 */
#include "FakeAdminRunner.h"
#include "FakeTerminalLauncher.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "RawFiles.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "foundation/FileSystemService.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/Trash.h"

#include <QDateTime>
#include <QDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// A Trash whose answer a test writes itself, for outcomes the real one cannot be made to give.
class ScriptedTrash : public Trash
{
public:
    using Script = std::function<TrashOutcome(const QString &path)>;
    // Installs itself as the instance at once and clears it on destruction, so only one may be
    // alive at a time: the first to be destroyed leaves no instance behind.
    explicit ScriptedTrash(Script script) : m_script(std::move(script)) { Trash::setInstance(this); }
    ~ScriptedTrash() override { Trash::setInstance(nullptr); }

    using Trash::moveToTrash;
    // Ignores the scanned identity and hands the path to the script, whose outcome is returned as
    // it is.
    TrashOutcome moveToTrash(const QString &path, const std::optional<ItemIdentity> &) override
    {
        return m_script(path);
    }
    // Both paths are empty and reservations do nothing, so no test here may rely on them.
    QString homeTrashFilesPath() const override { return {}; }
    QString homeTrashInfoPath() const override { return {}; }
    TrashReservation reserveTrashSlot(const QString &) override { return {}; }
    void releaseReservation(const TrashReservation &) override { }

private:
    Script m_script;
};

bool isFolder(const QString &path)
{
    return FileStatus::of(path).isDirectory();
}

} // namespace

class FileOperationsTest : public QObject
{
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup, so each test function gets its own empty home.
    std::unique_ptr<TempFolder> m_home;
    std::unique_ptr<ScopedEnvironment> m_environment;

    FileSystemService &service() { return FileSystemService::shared(); }
    // The home Trash lies under XDG_DATA_HOME, which falls back to ~/.local/share when it is
    // unset, as init makes sure.
    QString trashFiles() const { return m_home->path() + "/.local/share/Trash/files"; }
    QString trashInfo() const { return m_home->path() + "/.local/share/Trash/info"; }

    // The Path= and DeletionDate= values of an item's .trashinfo, decoded.
    static QMap<QByteArray, QByteArray> readInfo(const QString &infoPath)
    {
        QMap<QByteArray, QByteArray> values;
        const QList<QByteArray> lines = FixtureTree::contents(infoPath).split('\n');
        // A file without the "[Trash Info]" first line gives an empty map, and the comparisons of
        // its values then fail.
        if (lines.value(0) != "[Trash Info]")
            return values;
        for (const QByteArray &line : lines.mid(1)) {
            // Split at the first '=' so that a value holding '=' stays whole; lines with no '=',
            // or starting with one, are skipped.
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1));
        }
        // Path is stored percent-encoded, while DeletionDate is left as read; if no Path line was
        // found, this still adds an empty one.
        values["Path"] = QByteArray::fromPercentEncoding(values.value("Path"));
        return values;
    }

private Q_SLOTS:
    void init()
    {
        // Every real Trash move in this class lands in a throw-away home.
        m_home = std::make_unique<TempFolder>();
        QVERIFY(m_home->isValid());
        m_environment = std::make_unique<ScopedEnvironment>();
        // HOME sends the Trash to the temporary folder, and XDG_DATA_HOME is unset below so that
        // it cannot send it elsewhere.
        m_environment->set("HOME", m_home->bytes());
        m_environment->set("XDG_DATA_HOME", std::nullopt);
    }
    void cleanup()
    {
        // The environment goes first, restoring HOME before the folder it named is removed.
        m_environment.reset();
        m_home.reset();
    }

    void trashPutsItemWhereADesktopRestoresIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << "report.txt" << "file";
        // A space and a percent sign must come back unchanged through the percent-encoded Path.
        QTest::newRow("name with spaces and percent") << "50% done .txt" << "file";
        // rawName gives bytes that are not UTF-8; the Path must hold them byte for byte.
        QTest::newRow("name not UTF-8") << FixtureTree::rawName("caf\xe9") << "file";
        QTest::newRow("folder") << "Old Project" << "folder";
        // The link itself is moved, though it points nowhere.
        QTest::newRow("dangling link") << "broken" << "link";
    }
    void trashPutsItemWhereADesktopRestoresIt()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        FixtureTree tree;
        QString item;
        if (kind == "file")
            item = tree.file(name, QByteArray("contents"));
        else if (kind == "folder")
            item = tree.file(name + "/inner", QByteArray("contents")).section('/', 0, -2);
        else
            item = tree.link(name, tree.path("nowhere"));
        QVERIFY(!item.isEmpty());
        // Two seconds back, so that a DeletionDate written in whole seconds still reads as no
        // earlier than the start.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);

        const std::optional<FileError> error = service().moveToTrash(item);
        QVERIFY2(!error, qPrintable(error ? error->message : QString()));
        QVERIFY(!FixtureTree::exists(item));
        // The Trash was empty, so the item keeps its name there.
        const QString trashed = trashFiles() + '/' + name;
        QVERIFY(FixtureTree::exists(trashed));
        if (kind != "link")
            QCOMPARE(FixtureTree::contents(kind == "file" ? trashed : trashed + "/inner"), QByteArray("contents"));

        const QMap<QByteArray, QByteArray> info = readInfo(trashInfo() + '/' + name + ".trashinfo");
        // Compared as raw bytes, so a name that is not UTF-8 must survive unchanged.
        QCOMPARE(info.value("Path"), FileName::encode(item));
        const QDateTime deleted = QDateTime::fromString(QString::fromLatin1(info.value("DeletionDate")), Qt::ISODate);
        QVERIFY(deleted.isValid());
        QVERIFY(deleted >= before);
    }

    void trashOfAnItemAlreadyGoneSucceeds()
    {
        FixtureTree tree;
        const QString item = tree.file("vanishing", 10);
        // Another process removes the item while the Trash is at work, and the Trash reports the failure.
        ScriptedTrash trash([](const QString &path) {
            ::unlink(FileName::encode(path).constData());
            TrashOutcome outcome;
            outcome.errorCode = ENOENT;
            outcome.message = "gone";
            return outcome;
        });
        // The script removes the item and reports ENOENT; with nothing left at the path, the
        // service counts the move as done and returns no error.
        QVERIFY(!service().moveToTrash(item));
        // An item that never existed is no error either.
        QVERIFY(!service().moveToTrash(tree.path("never existed")));
    }

    // An item a scan listed counts as moved once nothing is at its path, whoever removed it; the caller learns it was
    // gone, so it counts no bytes for it. Another item put at its path stays, and that is a failure.
    void expectedItemThatVanishedCountsAsMovedAndAReplacedOneFails_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("gone") << false;
        QTest::newRow("replaced") << true;
    }
    void expectedItemThatVanishedCountsAsMovedAndAReplacedOneFails()
    {
        QFETCH(bool, replaced);
        FixtureTree tree;
        const QString item = tree.file("vanishing", 10);
        // The identity is taken as a scan would have seen it, before any change.
        const ItemIdentity scanned = ItemIdentity::of(item);
        ScriptedTrash trash([replaced, &tree](const QString &path) {
            ::unlink(FileName::encode(path).constData());
            // The replacement of 20 bytes is written at the same path after the original was
            // unlinked.
            if (replaced)
                tree.file("vanishing", 20);
            TrashOutcome outcome;
            outcome.errorCode = replaced ? ESTALE : ENOENT;
            outcome.message = replaced ? "changed" : "gone";
            return outcome;
        });
        bool gone = !replaced;
        const std::optional<FileError> error = service().moveToTrash(item, scanned, &gone);
        QCOMPARE(gone, !replaced);
        // ENOENT with nothing at the path is a success; ESTALE with a new file there is a failure
        // that carries the Trash's message.
        QCOMPARE(error.has_value(), replaced);
        if (replaced)
            QCOMPARE(error->message, "changed");
        QCOMPARE(FixtureTree::exists(item), replaced);
    }

    void refusedTrashGivesTheTrashError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << "file";
        // Judged without following the link: it is still there, so this is no success.
        QTest::newRow("dangling link") << "link";
    }
    void refusedTrashGivesTheTrashError()
    {
        QFETCH(QString, kind);
        FixtureTree tree;
        const QString item = kind == "file" ? tree.file("kept", 10) : tree.link("kept", tree.path("nowhere"));
        FakeTrash trash;
        // The Trash refuses with EACCES, and the service must pass its code and message through
        // unchanged.
        trash.setFailure(EACCES, "Couldn't move kept to the Trash: Permission denied");
        const std::optional<FileError> error = service().moveToTrash(item);
        QVERIFY(error);
        QCOMPARE(error->code, EACCES);
        QCOMPARE(error->message, "Couldn't move kept to the Trash: Permission denied");
        QVERIFY(FixtureTree::exists(item));
    }

    void trashWithoutErrorOrMoveGivesTheTrashDomainError()
    {
        FixtureTree tree;
        const QString item = tree.file("Stubborn.app", 10);
        // A default outcome: no error code, yet the item was not moved.
        ScriptedTrash trash([](const QString &) { return TrashOutcome{}; });
        // With the item still at its path and no error from the Trash, the service makes its own
        // error in the Trash domain.
        const std::optional<FileError> error = service().moveToTrash(item);
        QVERIFY(error);
        QCOMPARE(error->domain, "Quillmere.Trash");
        QCOMPARE(error->code, -2);
        QCOMPARE(error->message, QString::fromUtf8("Couldn't move \u201cStubborn.app\u201d to the Trash. If it's an app, "
                                                   "make sure it's quit first. Some apps in /Applications also "
                                                   "need admin permission to remove."));
    }

    void adminMoveHandsEachPathOverAsOneArgument()
    {
        FixtureTree tree;
        // The name holds quotes, $HOME, backticks, a backslash and $(id); through a shell, any of
        // these would change the command, so the name must reach mv as one untouched argument.
        const QString name = "it's a \"$HOME\" `id` back\\slash $(id)";
        const QString item = tree.file(name, QByteArray("new"));
        // An older item of the same name already in the Trash must survive.
        QVERIFY(QDir().mkpath(trashFiles()));
        // The older item sits at the very name the move would otherwise take.
        const QString older = trashFiles() + '/' + name;
        QVERIFY(RawFiles::writeFile(FileName::encode(older), "older"));
        FakeAdminRunner runner;

        const std::optional<FileError> error = service().moveToTrashAsAdmin(item);
        QVERIFY2(!error, qPrintable(error ? error->message : QString()));
        QCOMPARE(runner.calls().size(), 1);
        const QStringList argv = runner.calls().first();
        QCOMPARE(argv.size(), 5);
        // -T makes mv treat the destination as the file to create, not as a folder to move into;
        // -- ends the options, so a name starting with '-' is still read as a path.
        QCOMPARE(argv.mid(0, 4), QStringList({"/bin/mv", "-T", "--", item}));
        // The destination lies in the Trash files folder, under a name other than the older
        // item's.
        QCOMPARE(argv.at(4).section('/', 0, -2), trashFiles());
        QVERIFY(argv.at(4) != older);
        QVERIFY(!FixtureTree::exists(item));
        // The runner carries the command out: the item is gone and its contents sit at the
        // destination, while the older item keeps its own.
        QCOMPARE(FixtureTree::contents(argv.at(4)), QByteArray("new"));
        QCOMPARE(FixtureTree::contents(older), QByteArray("older"));
    }

    void adminMoveOfNothingRunsNothing()
    {
        FixtureTree tree;
        FakeAdminRunner runner;
        // A missing item is no error, and nothing is run.
        QVERIFY(!service().moveToTrashAsAdmin(tree.path("missing")));
        QVERIFY(runner.calls().isEmpty());
    }

    void adminMoveFailures_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Exit code 126 comes back as code -128 with the cancellation message, while exit code 1
        // is passed on as code 1.
        QTest::newRow("prompt dismissed") << 126 << -128 << "Admin authorization was cancelled.";
        QTest::newRow("move failed") << 1 << 1 << "Administrator move failed (exit code 1)";
        // A reported success with the item still at its path is a failure all the same.
        QTest::newRow("success but still in place")
                << 0 << -2 << "Admin trash reported success but the file is still in place.";
    }
    void adminMoveFailures()
    {
        QFETCH(int, exitCode);
        QFETCH(int, code);
        QFETCH(QString, message);
        FixtureTree tree;
        const QString item = tree.file("Locked.app", 10);
        FakeAdminRunner runner;
        runner.setExitCode(exitCode);
        const std::optional<FileError> error = service().moveToTrashAsAdmin(item);
        QVERIFY(error);
        QCOMPARE(error->domain, "Quillmere.AdminTrash");
        QCOMPARE(error->code, code);
        QCOMPARE(error->message, message);
        // Whatever the failure, the item stays where it was.
        QVERIFY(FixtureTree::exists(item));
    }

    void badNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("only a slash") << "/";
        // A NUL inside the name.
        QTest::newRow("NUL") << QString("a") + QChar(u'\0') + "b";
        // 128 × U+00E9, at two UTF-8 bytes each, makes 256 bytes, one more than a name may hold.
        QTest::newRow("256 bytes") << QString(128, QChar(0xe9));
    }
    void badNamesAreRefused()
    {
        QFETCH(QString, name);
        FixtureTree tree;
        const QString item = tree.file("item", QByteArray("kept"));
        const QMap<QByteArray, QByteArray> before = RawFiles::snapshot(FileName::encode(tree.root()));

        const std::optional<FileError> renamed = service().rename(item, name);
        QVERIFY(renamed);
        QVERIFY(!renamed->message.isEmpty());
        const std::optional<FileError> created = service().createFolder(tree.root(), name);
        QVERIFY(created);
        // Both operations give the same message for a given bad name.
        QCOMPARE(created->message, renamed->message);
        // Nothing was created or renamed.
        QCOMPARE(RawFiles::snapshot(FileName::encode(tree.root())), before);
    }

    void renameGivesTheNewName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "renamed.txt";
        QTest::newRow("leading dot") << ".renamed";
        // rawName gives a name whose bytes are not UTF-8.
        QTest::newRow("not UTF-8") << FixtureTree::rawName("r\xe9sum\xe9");
        // 127 × 2 + 1 = 255 bytes, the longest name allowed.
        QTest::newRow("255 bytes") << QString(127, QChar(0xe9)) + "x";
    }
    void renameGivesTheNewName()
    {
        QFETCH(QString, name);
        FixtureTree tree;
        const QString item = tree.file("folder/item", QByteArray("data"));
        QVERIFY(!service().rename(item, name));
        // The old name is gone, and the contents sit under the new name in the same folder.
        QVERIFY(!FixtureTree::exists(item));
        QCOMPARE(FixtureTree::contents(tree.path("folder/" + name)), QByteArray("data"));
    }

    void renameNeverReplaces_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << "file";
        QTest::newRow("empty folder") << "folder";
        QTest::newRow("dangling link") << "link";
        // "Item" is a second name of the same file that differs only in case; a plain POSIX rename
        // between two names of one file reports success and changes nothing, so the service must
        // refuse it itself.
        QTest::newRow("hard link differing in case") << "hard link";
    }
    void renameNeverReplaces()
    {
        QFETCH(QString, kind);
        FixtureTree tree;
        const QString item = tree.file("item", QByteArray("mine"));
        const QString target = kind == "hard link" ? "Item" : "taken";
        if (kind == "hard link")
            QCOMPARE(::link(FileName::encode(item).constData(), FileName::encode(tree.path(target)).constData()), 0);
        else if (kind == "file")
            tree.file("taken", QByteArray("theirs"));
        else if (kind == "folder")
            tree.folder("taken");
        else if (kind == "link")
            tree.link("taken", tree.path("nowhere"));
        // The tree as RawFiles records it, compared again after the refusal.
        const QMap<QByteArray, QByteArray> before = RawFiles::snapshot(FileName::encode(tree.root()));

        const std::optional<FileError> error = service().rename(item, target);
        QVERIFY(error);
        QCOMPARE(error->code, EEXIST);
        // The target name is given in curly quotes.
        QCOMPARE(error->message, QString::fromUtf8("An item named \u201c%1\u201d already exists.").arg(target));
        QCOMPARE(RawFiles::snapshot(FileName::encode(tree.root())), before);
    }

    void renameToItsOwnNameChangesNothing()
    {
        FixtureTree tree;
        const QString file = tree.file("item", QByteArray("mine"));
        const QString folder = tree.folder("folder");
        tree.file("folder/inside", QByteArray("x"));
        const QMap<QByteArray, QByteArray> before = RawFiles::snapshot(FileName::encode(tree.root()));
        // Renaming to the same name succeeds and changes nothing, even for a folder given with a
        // trailing slash, as the next line checks.
        QVERIFY(!service().rename(file, "item"));
        QVERIFY(!service().rename(folder + "/", "folder"));
        QCOMPARE(RawFiles::snapshot(FileName::encode(tree.root())), before);

        // A missing item fails with ENOENT even though the name would not change.
        const std::optional<FileError> missing = service().rename(tree.path("gone"), "gone");
        QVERIFY(missing);
        QCOMPARE(missing->code, ENOENT);
    }

    void createFolder_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        // An empty parent stands for the tree's root, and code 0 means success.
        QTest::newRow("new") << "" << "New Folder" << 0;
        QTest::newRow("not UTF-8") << "" << FixtureTree::rawName("\xff") << 0;
        QTest::newRow("parent with trailing slash") << "folder/" << "child" << 0;
        QTest::newRow("name of a file") << "" << "file" << EEXIST;
        QTest::newRow("name of a folder") << "" << "folder" << EEXIST;
        // A dangling link takes the name as much as a file or folder does.
        QTest::newRow("name of a dangling link") << "" << "link" << EEXIST;
        // The parent "missing" does not exist.
        QTest::newRow("missing parent") << "missing" << "child" << ENOENT;
    }
    void createFolder()
    {
        QFETCH(QString, parent);
        QFETCH(QString, name);
        QFETCH(int, code);
        FixtureTree tree;
        tree.file("file", QByteArray("kept"));
        tree.file("folder/inner", QByteArray("kept"));
        tree.link("link", tree.path("nowhere"));
        const QMap<QByteArray, QByteArray> before = RawFiles::snapshot(FileName::encode(tree.root()));

        const std::optional<FileError> error = service().createFolder(tree.path(parent), name);
        if (code == 0) {
            QVERIFY2(!error, qPrintable(error ? error->message : QString()));
            // tree.path("") is joined to the name with "/", while "folder/" already ends in one.
            QVERIFY(isFolder(tree.path(parent) + (parent.isEmpty() ? "/" : "") + name));
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->code, code);
        // A failed creation leaves everything as it was.
        QCOMPARE(RawFiles::snapshot(FileName::encode(tree.root())), before);
    }

    void previewShowsTextOrNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // limit is in bytes: the preview reads at most that many.
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QVariant>("preview");
        QTest::newRow("text") << QByteArray("hello\nworld") << qint64(32768) << QVariant("hello\nworld");
        QTest::newRow("empty file") << QByteArray() << qint64(32768) << QVariant("");
        // Limit 3 keeps "abc" of "abcdef".
        QTest::newRow("cut at the limit") << QByteArray("abcdef") << qint64(3) << QVariant("abc");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << qint64(32768) << QVariant(QString::fromUtf8("café"));
        // Bytes that are not valid UTF-8 give no preview at all, which an invalid QVariant marks.
        QTest::newRow("image bytes") << QByteArray("\x89PNG\r\n\x1a\n") << qint64(32768) << QVariant();
        QTest::newRow("Latin-1 text") << QByteArray("caf\xe9") << qint64(32768) << QVariant();
        // Limit 4 keeps "caf" and only the first byte of the two-byte final character, which is no
        // complete UTF-8, so there is no preview.
        QTest::newRow("character cut by the limit") << QByteArray("caf\xc3\xa9") << qint64(4) << QVariant();
    }
    void previewShowsTextOrNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(qint64, limit);
        QFETCH(QVariant, preview);
        FixtureTree tree;
        const QString file = tree.file("file.txt", contents);
        const std::optional<QString> text = service().readTextPreview(file, limit);
        QCOMPARE(text.has_value(), preview.isValid());
        if (text)
            QCOMPARE(*text, preview.toString());
        // Through a link the preview must match the file's own.
        const std::optional<QString> throughLink = service().readTextPreview(tree.link("link", file), limit);
        QCOMPARE(throughLink, text);
    }

    void previewOfNoRegularFileIsNothing()
    {
        FixtureTree tree;
        // Opening a FIFO for reading would wait for a writer forever; this must return at once.
        const QString fifo = tree.fifo("x.log");
        QVERIFY(!fifo.isEmpty());
        QVERIFY(!service().readTextPreview(fifo, 32768));
        // A folder, a missing file and /dev/zero, a device that never ends, give nothing either.
        QVERIFY(!service().readTextPreview(tree.folder("folder"), 32768));
        QVERIFY(!service().readTextPreview(tree.path("missing.txt"), 32768));
        QVERIFY(!service().readTextPreview("/dev/zero", 32768));
    }

    void terminalOpensTheExpandedFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("opened");
        // HOME is replaced by the temporary home before comparing.
        QTest::newRow("home relative") << "~/Projects/app" << "HOME/Projects/app";
        // A lone ~ is the home itself.
        QTest::newRow("home itself") << "~" << "HOME";
        QTest::newRow("absolute") << "/srv/data" << "/srv/data";
        // Only ~ alone or before a slash expands; ~root is kept as written.
        QTest::newRow("another user's home stays") << "~root/x" << "~root/x";
        // A ~ inside the path is left alone.
        QTest::newRow("tilde inside") << "/tmp/~/x" << "/tmp/~/x";
    }
    void terminalOpensTheExpandedFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, opened);
        FakeTerminalLauncher launcher;
        // The launcher records each folder it is asked to open.
        service().openInTerminal(path);
        opened.replace("HOME", m_home->path());
        QCOMPARE(launcher.openedFolders(), QStringList{opened});
    }
};

QUILLMERE_TEST(FileOperationsTest)
#include "tst_FileOperations.moc"
