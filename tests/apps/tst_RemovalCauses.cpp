#include "FailingHome.h"
#include "FakeAdminRunner.h"
#include "HistoryMark.h"
#include "TestRegistry.h"

#include "apps/AppLocations.h"
#include "apps/AppRemoval.h"
#include "apps/AppRemovalOutcomes.h"
#include "apps/BulkUninstall.h"
#include "foundation/HistoryService.h"

#include <QFileInfo>
#include <QTest>

// App Manager removals whose items all stay for one cause, on the program's own Trash: the result banner and the
// history name it. An AppImage and its data lie in the failing folder; the administrator retry a refused AppImage goes
// on to is answered as a failed command, though it stops before any prompt when the Trash cannot reserve a name.
class RemovalCausesTest : public QObject
{
    Q_OBJECT

private:
    struct Home : FailingHome
    {
        FakeAdminRunner admin;

        explicit Home(FailingFolder::Cause cause)
            : FailingHome(cause)
        {
            admin.setExitCode(1);
        }
        AppLocations locations() const { return AppLocations::underHome(tree.path(QStringLiteral("home"))); }
    };

    static AssociatedFile item(const QString &path)
    {
        return AssociatedFile::make(path, QStringLiteral("Cache"), 4096, ItemIdentity::of(path));
    }

private Q_SLOTS:
    void aFailedRemovalNamesItsCause_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cause");
        for (const char *kind : {"ghost files", "uninstall", "bulk uninstall"}) {
            for (FailingFolder::Cause cause : FailingFolder::causes())
                QTest::newRow(qPrintable(QLatin1String(kind) + QStringLiteral(", ") + FailingFolder::name(cause)))
                    << QString::fromLatin1(kind) << int(cause);
        }
    }
    void aFailedRemovalNamesItsCause()
    {
        QFETCH(QString, kind);
        QFETCH(int, cause);
        Home home{FailingFolder::Cause(cause)};
        FailingFolder &failing = home.failing;
        if (!failing.skipReason().isEmpty())
            QSKIP(qPrintable(failing.skipReason()));
        const QString image = home.item(QStringLiteral("Tool.AppImage"), 8192);
        const QString cache = home.item(QStringLiteral("com.example.Tool/cache.db"), 4096);
        const QString state = home.item(QStringLiteral("com.example.Tool.state"), 4096);
        RealInstalledApp app;
        app.id = QUuid::createUuid();
        app.name = QStringLiteral("Tool");
        app.kind = RealInstalledApp::Kind::AppImage;
        app.path = image;
        app.size = 8192;
        app.identity = ItemIdentity::of(image);
        app.associatedFiles = {item(QFileInfo(cache).path()), item(state)};
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));
        const HistoryMark history;

        const QString said = FailingFolder::sentence(FailingFolder::Cause(cause), true);
        // The administrator's command ran and failed: its own words, no cause of the disk's.
        const bool prompted = FailingFolder::Cause(cause) == FailingFolder::Cause::PermissionDenied;
        QString banner;
        QString expected;
        if (kind == QLatin1String("ghost files")) {
            const GhostApp ghost{QUuid::createUuid(), app.name, QStringLiteral("com.example.Tool"),
                                 app.associatedFiles};
            const AppRemoval::AssociatedRemoval removal = AppRemoval::removeAssociatedFiles({ghost}, home.locations());
            banner = AppRemovalOutcomes::afterGhostFiles(ghost, removal).detail();
            expected = QStringLiteral("2 file(s) couldn't be moved to Trash. ") + said;
        } else if (kind == QLatin1String("uninstall")) {
            const AppRemoval::UninstallReport report =
                AppRemoval::uninstall(app, app.associatedFiles, home.locations());
            QVERIFY(!AppRemovalOutcomes::afterUninstall(app, report));
            const AppRemoval::AdminRetry retry = AppRemoval::retryAsAdmin(app, home.locations());
            const std::optional<UninstallResult> result = AppRemovalOutcomes::afterAdminRetry(app, 0, 0, retry);
            QVERIFY(result);
            banner = result->detail();
            expected = QStringLiteral("Couldn't remove the app bundle: ") + said;
            // "Retry with password" only where a password could lift the cause.
            const bool passwordHelps = FailingFolder::Cause(cause) != FailingFolder::Cause::ReadOnly
                && FailingFolder::Cause(cause) != FailingFolder::Cause::SizeLimit;
            QCOMPARE(result->offersRetry(), passwordHelps);
        } else {
            banner = BulkUninstall::run({app}, home.locations()).result.detail();
            expected = QStringLiteral("Some apps could not be uninstalled. ") + said;
        }
        failing.release();
        if (!prompted)
            QCOMPARE(banner, expected);
        QVERIFY(home.admin.calls().size() == (prompted && kind != QLatin1String("ghost files") ? 1 : 0));

        QVERIFY(QTest::qWaitFor([&history] { return !history.newer().isEmpty(); }, 5000));
        const HistoryEntry entry = history.newer().constLast();
        QVERIFY(!entry.success);
        // The uninstall's own entry names the app's cause; a ghost removal's, its files'.
        QCOMPARE(entry.detail, kind == QLatin1String("ghost files") ? expected : said);
        QVERIFY(FixtureTree::exists(image) && FixtureTree::exists(cache) && FixtureTree::exists(state));
    }
};

QUILLMERE_TEST(RemovalCausesTest)
#include "tst_RemovalCauses.moc"
