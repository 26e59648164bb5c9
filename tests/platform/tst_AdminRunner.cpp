/*
 * Tests moving an item into the trash as administrator. Each case gets fresh home and items
 * folders, has a FakeAdminRunner move an item into a FreedesktopTrash, then checks the recorded
 * command lines, where the item ended up and the Path line of its trashinfo file. Failure rows set
 * the fake's exit code and check that the item stays put and both trash folders stay empty. One
 * case drives PkexecAdminRunner::execute through a FakeProcessRunner to fix the outcome,
 * cancellation flag and message for each kind of exit. The last case checks that
 * AdminRunner::instance() returns a live FakeAdminRunner only while that fake exists.
 */
#include "FakeAdminRunner.h"
#include "FakeProcessRunner.h"
#include "RawFiles.h"
#include "TempFolder.h"
#include "TestRegistry.h"
#include "TrashFixture.h"

#include "platform/FileName.h"
#include "platform/FreedesktopTrash.h"
#include "platform/PkexecAdminRunner.h"

#include <QTest>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TrashFixture::TopTrash;

class AdminRunnerTest : public QObject
{
    Q_OBJECT

private:
    // Home folder whose trash every FreedesktopTrash here is built on; it is kept apart from
    // m_items so a test can check that nothing else lands in it.
    std::unique_ptr<TempFolder> m_home;
    std::unique_ptr<TempFolder> m_items;

    // Raw bytes of the items folder, so names with bytes that are not valid UTF-8 can be joined on
    // before FileName::decode sees them.
    QByteArray items() const { return m_items->bytes(); }

    // Reads back the original location recorded for a trashed item, percent-decoded to raw bytes,
    // or an empty array when the info file has no line starting with "Path=".
    static QByteArray infoPathValue(const QString &trashedPath, const FreedesktopTrash &trash)
    {
        // The info file is named after the trashed file's last component plus ".trashinfo", so
        // ".../files/item" is looked up as ".../info/item.trashinfo" under the home trash.
        const QString info = trash.homeTrashInfoPath() + '/' + trashedPath.section('/', -1) + ".trashinfo";
        for (const QByteArray &line : RawFiles::readFile(FileName::encode(info)).split('\n')) {
            if (line.startsWith("Path="))
                return QByteArray::fromPercentEncoding(line.mid(5));
        }
        return {};
    }

private Q_SLOTS:
    // Runs before each test function, so every row starts from two new, empty folders.
    void init()
    {
        m_home = std::make_unique<TempFolder>();
        m_items = std::make_unique<TempFolder>();
        // A failure here ends the test function before its body runs.
        QVERIFY(m_home->isValid() && m_items->isValid());
    }
    void cleanup()
    {
        // Runs after each test function and drops both folders, so no row sees another row's
        // trash.
        m_home.reset();
        m_items.reset();
    }

    // Names a shell would split, quote or expand, one that reads like an option and one with a
    // byte that is not valid UTF-8; each must reach the move command as a single, unchanged
    // argument.
    void movesAwkwardNameAsOneArgument_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("spaces") << QByteArray("  two  spaces .txt");
        QTest::newRow("both quote kinds") << QByteArray("it's \"quoted\"");
        QTest::newRow("backslashes") << QByteArray("back\\slash\\");
        QTest::newRow("dollar and backquotes") << QByteArray("$HOME `id` $(id)");
        QTest::newRow("leading dash") << QByteArray("-rf");
        QTest::newRow("undecodable bytes") << QByteArray("caf\xe9");
    }
    void movesAwkwardNameAsOneArgument()
    {
        QFETCH(QByteArray, name);
        const QByteArray path = items() + '/' + name;
        QVERIFY(RawFiles::writeFile(path, "admin item"));
        FreedesktopTrash trash(m_home->path());
        FakeAdminRunner runner;

        QString trashedPath;
        const AdminOutcome outcome = runner.moveToTrash(FileName::decode(path), trash, &trashedPath);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(!outcome.cancelled);
        // "-T" makes the destination the new name itself, not a folder to move into, and "--" ends
        // the options, so a name like "-rf" is read as a path.
        const QStringList expected{"/bin/mv", "-T", "--", FileName::decode(path), trashedPath};
        QCOMPARE(runner.calls(), QList<QStringList>{expected});
        // Dropping the last component leaves the trashed item's parent, which must be the home
        // trash's files folder.
        QCOMPARE(trashedPath.section('/', 0, -2), trash.homeTrashFilesPath());
        QVERIFY(!RawFiles::exists(path));
        QCOMPARE(RawFiles::readFile(FileName::encode(trashedPath)), QByteArray("admin item"));
        // The recorded Path must give back the exact source bytes, including the byte that is not
        // valid UTF-8.
        QCOMPARE(infoPathValue(trashedPath, trash), path);
    }

    // Only exit code 126 counts as cancelled; 127 and a failed move both stay plain failures.
    void failureKeepsItemAndReleasesName_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("prompt dismissed (126)") << 126 << true;
        QTest::newRow("not authorized (127)") << 127 << false;
        QTest::newRow("move failed (1)") << 1 << false;
    }
    void failureKeepsItemAndReleasesName()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, cancelled);
        QVERIFY(RawFiles::writeFile(items() + "/item", "stays"));
        FreedesktopTrash trash(m_home->path());
        FakeAdminRunner runner;
        runner.setExitCode(exitCode);

        QString trashedPath;
        const AdminOutcome outcome = runner.moveToTrash(FileName::decode(items() + "/item"), trash, &trashedPath);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.cancelled, cancelled);
        QCOMPARE(outcome.exitCode, exitCode);
        QVERIFY(!outcome.message.isEmpty());
        // On failure the out-parameter is left empty, so a caller never holds a trash path for an
        // item that did not move.
        QVERIFY(trashedPath.isEmpty());
        QCOMPARE(runner.calls().size(), 1);
        QCOMPARE(RawFiles::readFile(items() + "/item"), QByteArray("stays"));
        // Both trash folders empty means the info file and the name picked for the item were
        // removed again after the failed command.
        QVERIFY(RawFiles::names(FileName::encode(trash.homeTrashInfoPath())).isEmpty());
        QVERIFY(RawFiles::names(FileName::encode(trash.homeTrashFilesPath())).isEmpty());
    }

    // A missing item counts as already gone: the outcome is ok, no command runs and the trash
    // folders are not even made.
    void nothingThereRunsNothing()
    {
        FreedesktopTrash trash(m_home->path());
        FakeAdminRunner runner;
        const AdminOutcome outcome = runner.moveToTrash(FileName::decode(items() + "/gone"), trash);
        QVERIFY(outcome.ok);
        QVERIFY(runner.calls().isEmpty());
        QVERIFY(RawFiles::names(m_home->bytes()).isEmpty());
    }

    void danglingLinkIsMoved()
    {
        // The link's target "nowhere" does not exist, so anything that followed the link would
        // find nothing to move.
        QVERIFY(RawFiles::makeLink("nowhere", items() + "/link"));
        FreedesktopTrash trash(m_home->path());
        FakeAdminRunner runner;
        QString trashedPath;
        const AdminOutcome outcome = runner.moveToTrash(FileName::decode(items() + "/link"), trash, &trashedPath);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(runner.calls().size(), 1);
        QVERIFY(!RawFiles::exists(items() + "/link"));
        // The snapshot entry for the trashed path itself reads as a link to "nowhere", so the link
        // was moved as a link and not followed.
        QCOMPARE(RawFiles::snapshot(FileName::encode(trashedPath)).value(""), QByteArray("link nowhere"));
    }

    // The same name is trashed twice; the admin move must choose a fresh trash name and leave the
    // earlier item and its info file as they were.
    void keepsItemAlreadyInTrash()
    {
        QVERIFY(RawFiles::makeFolder(items() + "/old"));
        QVERIFY(RawFiles::writeFile(items() + "/old/notes.txt", "old"));
        QVERIFY(RawFiles::writeFile(items() + "/notes.txt", "new"));
        FreedesktopTrash trash(m_home->path());
        // The first item goes in through the trash's own move, with no admin command.
        const TrashOutcome earlier = trash.moveToTrash(FileName::decode(items() + "/old/notes.txt"));
        QVERIFY(earlier.ok);
        FakeAdminRunner runner;

        QString trashedPath;
        const AdminOutcome outcome =
                runner.moveToTrash(FileName::decode(items() + "/notes.txt"), trash, &trashedPath);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(trashedPath != earlier.trashedPath);
        QCOMPARE(RawFiles::readFile(FileName::encode(earlier.trashedPath)), QByteArray("old"));
        QCOMPARE(RawFiles::readFile(FileName::encode(trashedPath)), QByteArray("new"));
        QCOMPARE(infoPathValue(earlier.trashedPath, trash), items() + "/old/notes.txt");
        QCOMPARE(infoPathValue(trashedPath, trash), items() + "/notes.txt");
    }

    // An item on a second file system goes into that file system's own per-user trash, by one
    // rename there.
    void itemOnAnotherDiskGoesToThatDisksTrash()
    {
        // No second writable file system is found here, so the test is skipped, not failed.
        const auto disk = TempFolder::onOtherFileSystem(m_home->bytes());
        if (!disk)
            QSKIP("needs /dev/shm as a second, writable file system");
        const QByteArray item = disk->bytes() + "/big.iso";
        QVERIFY(RawFiles::writeFile(item, "on the other disk"));
        TopTrash trash(m_home->path(), disk->path());
        FakeAdminRunner runner;

        QString trashedPath;
        const AdminOutcome outcome = runner.moveToTrash(FileName::decode(item), trash, &trashedPath);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        // A rename within that disk: nothing was copied into the home Trash.
        const QByteArray root = disk->bytes() + "/.Trash-" + QByteArray::number(qulonglong(::getuid()));
        QCOMPARE(trashedPath, FileName::decode(root + "/files/big.iso"));
        QCOMPARE(RawFiles::readFile(root + "/files/big.iso"), QByteArray("on the other disk"));
        QVERIFY(RawFiles::exists(root + "/info/big.iso.trashinfo"));
        QVERIFY(RawFiles::names(m_home->bytes()).isEmpty());
    }

    // The first four columns are what the fake process reports, the last three the outcome
    // expected from them.
    void pkexecMapsItsExitCode_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("errorOutput");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("message");
        // Success gives an empty message; failure messages carry the exit code and the error
        // output without its trailing newline.
        QTest::newRow("success") << true << false << 0 << QByteArray() << true << false << QString();
        QTest::newRow("prompt dismissed") << true << false << 126 << QByteArray() << false << true
                                          << "The administrator password prompt was dismissed";
        QTest::newRow("not authorized")
                << true << false << 127 << QByteArray("Error executing command as another user: Not authorized\n")
                << false << false
                << "Administrator move failed: not authorized (exit code 127): Error executing command as another "
                   "user: Not authorized";
        QTest::newRow("command failed")
                << true << false << 1 << QByteArray("/bin/mv: cannot move 'a' to 'b': No space left on device\n")
                << false << false
                << "Administrator move failed (exit code 1): /bin/mv: cannot move 'a' to 'b': No space left on device";
        QTest::newRow("command failed silently") << true << false << 1 << QByteArray() << false << false
                                                 << "Administrator move failed (exit code 1)";
        // A crashed process reports "reason" as its error, which the message repeats in
        // parentheses.
        QTest::newRow("terminated") << true << true << -1 << QByteArray() << false << false
                                    << "The administrator command was stopped (reason)";
        // A process that never started stands for pkexec not being installed.
        QTest::newRow("pkexec missing") << false << false << -1 << QByteArray() << false << false
                                        << "Administrator moves need pkexec, which is not installed.";
    }
    void pkexecMapsItsExitCode()
    {
        QFETCH(bool, started);
        QFETCH(bool, crashed);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, errorOutput);
        QFETCH(bool, ok);
        QFETCH(bool, cancelled);
        QFETCH(QString, message);
        FakeProcessRunner processes;
        // Answers the runner's one process call with the row's figures; ENOENT as the launch error
        // stands for a program that was not found.
        processes.setHandler([&](const FakeProcessRunner::Call &call) {
            ProcessResult result;
            result.started = started;
            result.crashed = crashed;
            result.exitCode = exitCode;
            result.launchError = started ? 0 : ENOENT;
            result.error = started && !crashed ? QString() : QStringLiteral("reason");
            // Error output is handed back only when the call asked for it, and is cut to the limit
            // it gave.
            if (call.tag.errorOutputLimit > 0)
                result.errorOutput = errorOutput.left(call.tag.errorOutputLimit);
            return result;
        });
        // The arguments hold spaces and both quote kinds, to show the runner passes them on
        // unchanged rather than through a shell.
        const QStringList argv{"/bin/mv", "-T", "--", "/a b/it's \"x\"", "/trash/files/x 2"};

        PkexecAdminRunner runner;
        const AdminOutcome outcome = runner.execute(argv);
        QCOMPARE(outcome.ok, ok);
        QCOMPARE(outcome.cancelled, cancelled);
        QCOMPARE(outcome.message, message);
        const QList<FakeProcessRunner::Call> calls = processes.calls();
        QCOMPARE(calls.size(), 1);
        // The program is pkexec itself, and the move command follows it as separate arguments,
        // exactly as given.
        QCOMPARE(calls.first().program, QStringLiteral("/usr/bin/pkexec"));
        QCOMPARE(calls.first().arguments, argv);
    }

    void instanceIsReplaceable()
    {
        // With no fake alive, the shared runner is the pkexec one.
        AdminRunner *system = &AdminRunner::instance();
        QVERIFY(dynamic_cast<PkexecAdminRunner *>(system));
        {
            FakeAdminRunner runner;
            // While it exists, a FakeAdminRunner stands in as the shared runner; once it is gone
            // the first one comes back.
            QCOMPARE(&AdminRunner::instance(), &runner);
        }
        QCOMPARE(&AdminRunner::instance(), system);
    }
};

QUILLMERE_TEST(AdminRunnerTest)
#include "tst_AdminRunner.moc"
