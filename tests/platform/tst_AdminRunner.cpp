#include "FakeAdminRunner.h"
#include "FakeProcessRunner.h"
#include "RawFiles.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/FreedesktopTrash.h"
#include "platform/PkexecAdminRunner.h"

#include <QTest>

#include <memory>

class AdminRunnerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempFolder> m_home;
    std::unique_ptr<TempFolder> m_items;

    QByteArray items() const { return m_items->bytes(); }

    static QByteArray infoPathValue(const QString &trashedPath, const FreedesktopTrash &trash)
    {
        const QString info = trash.homeTrashInfoPath() + '/' + trashedPath.section('/', -1) + ".trashinfo";
        for (const QByteArray &line : RawFiles::readFile(FileName::encode(info)).split('\n')) {
            if (line.startsWith("Path="))
                return QByteArray::fromPercentEncoding(line.mid(5));
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempFolder>();
        m_items = std::make_unique<TempFolder>();
        QVERIFY(m_home->isValid() && m_items->isValid());
    }
    void cleanup()
    {
        m_home.reset();
        m_items.reset();
    }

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
        const AdminOutcome outcome = runner.moveToHomeTrash(FileName::decode(path), trash, &trashedPath);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(!outcome.cancelled);
        const QStringList expected{"/bin/mv", "-T", "--", FileName::decode(path), trashedPath};
        QCOMPARE(runner.calls(), QList<QStringList>{expected});
        QCOMPARE(trashedPath.section('/', 0, -2), trash.homeTrashFilesPath());
        QVERIFY(!RawFiles::exists(path));
        QCOMPARE(RawFiles::readFile(FileName::encode(trashedPath)), QByteArray("admin item"));
        QCOMPARE(infoPathValue(trashedPath, trash), path);
    }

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
        const AdminOutcome outcome = runner.moveToHomeTrash(FileName::decode(items() + "/item"), trash, &trashedPath);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.cancelled, cancelled);
        QCOMPARE(outcome.exitCode, exitCode);
        QVERIFY(!outcome.message.isEmpty());
        QVERIFY(trashedPath.isEmpty());
        QCOMPARE(runner.calls().size(), 1);
        QCOMPARE(RawFiles::readFile(items() + "/item"), QByteArray("stays"));
        QVERIFY(RawFiles::names(FileName::encode(trash.homeTrashInfoPath())).isEmpty());
        QVERIFY(RawFiles::names(FileName::encode(trash.homeTrashFilesPath())).isEmpty());
    }

    void nothingThereRunsNothing()
    {
        FreedesktopTrash trash(m_home->path());
        FakeAdminRunner runner;
        const AdminOutcome outcome = runner.moveToHomeTrash(FileName::decode(items() + "/gone"), trash);
        QVERIFY(outcome.ok);
        QVERIFY(runner.calls().isEmpty());
        QVERIFY(RawFiles::names(m_home->bytes()).isEmpty());
    }

    void danglingLinkIsMoved()
    {
        QVERIFY(RawFiles::makeLink("nowhere", items() + "/link"));
        FreedesktopTrash trash(m_home->path());
        FakeAdminRunner runner;
        QString trashedPath;
        const AdminOutcome outcome = runner.moveToHomeTrash(FileName::decode(items() + "/link"), trash, &trashedPath);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(runner.calls().size(), 1);
        QVERIFY(!RawFiles::exists(items() + "/link"));
        QCOMPARE(RawFiles::snapshot(FileName::encode(trashedPath)).value(""), QByteArray("link nowhere"));
    }

    void keepsItemAlreadyInTrash()
    {
        QVERIFY(RawFiles::makeFolder(items() + "/old"));
        QVERIFY(RawFiles::writeFile(items() + "/old/notes.txt", "old"));
        QVERIFY(RawFiles::writeFile(items() + "/notes.txt", "new"));
        FreedesktopTrash trash(m_home->path());
        const TrashOutcome earlier = trash.moveToTrash(FileName::decode(items() + "/old/notes.txt"));
        QVERIFY(earlier.ok);
        FakeAdminRunner runner;

        QString trashedPath;
        const AdminOutcome outcome =
                runner.moveToHomeTrash(FileName::decode(items() + "/notes.txt"), trash, &trashedPath);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(trashedPath != earlier.trashedPath);
        QCOMPARE(RawFiles::readFile(FileName::encode(earlier.trashedPath)), QByteArray("old"));
        QCOMPARE(RawFiles::readFile(FileName::encode(trashedPath)), QByteArray("new"));
        QCOMPARE(infoPathValue(earlier.trashedPath, trash), items() + "/old/notes.txt");
        QCOMPARE(infoPathValue(trashedPath, trash), items() + "/notes.txt");
    }

    void pkexecMapsItsExitCode_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("success") << true << false << 0 << true << false;
        QTest::newRow("prompt dismissed") << true << false << 126 << false << true;
        QTest::newRow("not authorized") << true << false << 127 << false << false;
        QTest::newRow("command failed") << true << false << 1 << false << false;
        QTest::newRow("terminated") << true << true << -1 << false << false;
        QTest::newRow("pkexec missing") << false << false << -1 << false << false;
    }
    void pkexecMapsItsExitCode()
    {
        QFETCH(bool, started);
        QFETCH(bool, crashed);
        QFETCH(int, exitCode);
        QFETCH(bool, ok);
        QFETCH(bool, cancelled);
        FakeProcessRunner processes;
        processes.setHandler([&](const FakeProcessRunner::Call &) {
            ProcessResult result;
            result.started = started;
            result.crashed = crashed;
            result.exitCode = exitCode;
            result.error = started && !crashed ? QString() : QStringLiteral("reason");
            return result;
        });
        const QStringList argv{"/bin/mv", "-T", "--", "/a b/it's \"x\"", "/trash/files/x 2"};

        PkexecAdminRunner runner;
        const AdminOutcome outcome = runner.execute(argv);
        QCOMPARE(outcome.ok, ok);
        QCOMPARE(outcome.cancelled, cancelled);
        QCOMPARE(outcome.message.isEmpty(), ok);
        if (!ok && !cancelled && started && !crashed)
            QVERIFY(outcome.message.contains(QString::number(exitCode)));
        const QList<FakeProcessRunner::Call> calls = processes.calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().program, QStringLiteral("/usr/bin/pkexec"));
        QCOMPARE(calls.first().arguments, argv);
    }

    void instanceIsReplaceable()
    {
        AdminRunner *system = &AdminRunner::instance();
        QVERIFY(dynamic_cast<PkexecAdminRunner *>(system));
        {
            FakeAdminRunner runner;
            QCOMPARE(&AdminRunner::instance(), &runner);
        }
        QCOMPARE(&AdminRunner::instance(), system);
    }
};

QUILLMERE_TEST(AdminRunnerTest)
#include "tst_AdminRunner.moc"
