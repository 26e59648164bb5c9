/*
 * Runs the App Manager's service and controller against a scratch Flatpak home that an outside
 * script builds, and checks what they report against the real `flatpak` program's own listings.
 * initTestCase builds the home once and then points the environment at it, so every later slot
 * depends on it running first. The flatpak and installedIds helpers query the installation
 * directly, and loadInto points an AppService at the home and waits for its load to finish. QtTest
 * runs the slots in declaration order. The inventory test therefore sees all three apps, and the
 * uninstall test, which removes one, comes last.
 */
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "apps/AppManagerController.h"
#include "apps/AppService.h"
#include "platform/FileName.h"
#include "platform/FlatpakCommand.h"
#include "platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The App Manager against a real Flatpak user installation (three small apps built offline by
// make-flatpak-home in a scratch home) and the real `flatpak` program. Skipped where flatpak is missing.
// HOME and XDG_* point at the scratch home while the class runs, for this process and every child.
class FlatpakIntegrationTest : public QObject
{
    Q_OBJECT

private:
    // Owns the scratch folder that the home is built inside.
    TempFolder m_folder;
    // Holds <scratch folder>/home. It stays empty until initTestCase sets it, and every path the
    // tests build starts from it.
    QString m_home;
    // Holds the environment changes made in initTestCase for as long as the test object lives.
    ScopedEnvironment m_environment;

    // flatpak --user ARGUMENTS, its output lines split at tabs.
    QList<QStringList> flatpak(const QStringList &arguments) const
    {
        // The program is looked up on PATH at each call. --user goes before the caller's
        // arguments, so only the per-user installation is read, and it follows HOME and
        // XDG_DATA_HOME once those are redirected.
        const ProcessResult result =
            ProcessRunner::instance().run(QStandardPaths::findExecutable(QStringLiteral("flatpak")),
                                          QStringList{QStringLiteral("--user")} + arguments);
        QList<QStringList> rows;
        // Blank lines are dropped, such as the empty piece after the final newline. Each remaining
        // row holds the tab-separated values of the requested --columns.
        for (const QByteArray &line : result.output.split('\n')) {
            if (!line.trimmed().isEmpty())
                rows.append(QString::fromUtf8(line).split(u'\t'));
        }
        return rows;
    }

    // Returns one application id per installed app, taken from the first and only requested
    // column.
    QStringList installedIds() const
    {
        QStringList ids;
        for (const QStringList &row : flatpak({QStringLiteral("list"), QStringLiteral("--app"),
                                               QStringLiteral("--columns=application")}))
            ids.append(row.value(0));
        return ids;
    }

    // A failing QVERIFY here returns only from this helper. The failure is still recorded, but the
    // calling test goes on, so a load that times out after 20 seconds leaves the caller working
    // with whatever the service had loaded.
    void loadInto(AppService &service) const
    {
        service.setLocations(AppLocations::underHome(m_home));
        service.loadInstalledApps();
        QVERIFY(QTest::qWaitFor([&] { return !service.isLoading(); }, 20000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips every test in the class.
        if (QStandardPaths::findExecutable(QStringLiteral("flatpak")).isEmpty())
            QSKIP("flatpak is not installed (scripts/setup installs it)");
        QVERIFY(m_folder.isValid());
        // The home is a subfolder that does not exist yet, so the script creates it.
        m_home = m_folder.path() + QStringLiteral("/home");
        QProcess build;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The ~/.var/app data is written by hand: no sandbox is started.
        environment.insert(QStringLiteral("FP_NO_RUN"), QStringLiteral("1"));
        build.setProcessEnvironment(environment);
        build.setProcessChannelMode(QProcess::MergedChannels);
        // The support folder is a compile-time string literal joined to the script name. The
        // script gets the home path as its only argument.
        build.start(QStringLiteral("/bin/bash"),
                    {QStringLiteral(QUILLMERE_TEST_SUPPORT_DIR "/make-flatpak-home"), m_home});
        // Building the three apps is allowed up to four minutes.
        QVERIFY(build.waitForFinished(240000));
        // Stdout and stderr are merged, so the failure message shows all of the script's output.
        QVERIFY2(build.exitCode() == 0, build.readAll().constData());

        // These are given no value, so an installation path, config folder, session bus or program
        // override inherited from the caller's environment cannot steer flatpak or the service
        // away from the scratch home.
        for (const char *name : {"FLATPAK_USER_DIR", "FLATPAK_SYSTEM_DIR", "FLATPAK_CONFIG_DIR",
                                 "DBUS_SESSION_BUS_ADDRESS", FlatpakCommand::ProgramVariable})
            m_environment.set(name, std::nullopt);
        m_environment.set("HOME", FileName::encode(m_home));
        m_environment.set("XDG_DATA_HOME", FileName::encode(m_home + QStringLiteral("/.local/share")));
        m_environment.set("XDG_CONFIG_HOME", FileName::encode(m_home + QStringLiteral("/.config")));
        m_environment.set("XDG_CACHE_HOME", FileName::encode(m_home + QStringLiteral("/.cache")));
        m_environment.set("XDG_STATE_HOME", FileName::encode(m_home + QStringLiteral("/.local/state")));
        // Runs after the redirect, so finding exactly three apps shows that flatpak now reads the
        // scratch home.
        QCOMPARE(installedIds().size(), 3);
    }

    // Each app becomes an "id, name, version" line joined by tabs, and both lists are sorted
    // before comparing, so list order doesn't matter.
    void inventoryAgreesWithFlatpakList()
    {
        AppService service;
        loadInto(service);
        QStringList ours;
        for (const RealInstalledApp &app : service.apps()) {
            QCOMPARE(app.kind, RealInstalledApp::Kind::Flatpak);
            ours.append(QStringList{app.bundleID, app.name, app.version}.join(u'\t'));
            QVERIFY(!app.icon.isNull());
            QVERIFY(app.size > 0);
        }
        QStringList theirs;
        for (const QStringList &row : flatpak({QStringLiteral("list"), QStringLiteral("--app"),
                                               QStringLiteral("--columns=application,name,version")}))
            theirs.append(row.join(u'\t'));
        ours.sort();
        theirs.sort();
        QCOMPARE(ours, theirs);

        // The data of the two apps that ran; the third never did.
        for (const RealInstalledApp &app : service.apps()) {
            const QString data = m_home + QStringLiteral("/.var/app/") + app.bundleID;
            // Only this id never ran. For every app, the data folder, the first associated file
            // being that folder, and a last-used time must all be present together, or all absent
            // for this one.
            const bool hasData = app.bundleID != QLatin1String("dev.harborlight.Notes");
            QCOMPARE(FixtureTree::exists(data), hasData);
            QCOMPARE(!app.associatedFiles.isEmpty() && app.associatedFiles.first().path == data, hasData);
            QCOMPARE(app.lastUsed.has_value(), hasData);
        }
    }

    // An 8000-byte settings file under the container of an id that isn't installed makes exactly
    // one ghost. The count of one also shows that the installed apps' own ~/.var/app folders are
    // not reported as ghosts.
    void leftoversOfARemovedAppAreGhostsAndInstalledDataIsNot()
    {
        const QString gone = m_home + QStringLiteral("/.var/app/org.example.Gone");
        QDir().mkpath(gone + QStringLiteral("/config"));
        QFile file(gone + QStringLiteral("/config/settings.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8000, 'x'));
        file.close();
        AppService service;
        loadInto(service);
        service.scanGhosts();
        QVERIFY(QTest::qWaitFor([&] { return !service.isScanningGhosts(); }, 20000));
        QCOMPARE(service.ghosts().size(), 1);
        QCOMPARE(service.ghosts().first().files.first().path, gone);
        // The leftover is removed so the later tests see the home as the script left it. An
        // earlier failed check returns before this line and leaves it behind.
        QVERIFY(TempFolder::removeTree(FileName::encode(gone)));
    }

    void uninstallThroughThePageRemovesTheAppAndTrashesItsData()
    {
        AppService service;
        loadInto(service);
        // Stays empty if the app isn't in the loaded list, which the check below turns into a
        // failure.
        std::optional<RealInstalledApp> paint;
        for (const RealInstalledApp &app : service.apps()) {
            if (app.bundleID == QLatin1String("io.kestrel.Paint"))
                paint = app;
        }
        QVERIFY(paint);
        const QString data = m_home + QStringLiteral("/.var/app/io.kestrel.Paint");
        AppManagerController controller(service);
        // The controller steps go in page order: select the app, open the sheet, then uninstall.
        controller.selectApp(paint->id);
        controller.openUninstallSheet();
        controller.uninstall();
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 60000));
        QVERIFY(controller.uninstallResult());
        // On failure, the result's detail text becomes the failure message.
        QVERIFY2(controller.uninstallResult()->success, qPrintable(controller.uninstallResult()->detail()));

        // flatpak itself must no longer list the app, leaving two of the three.
        QVERIFY(!installedIds().contains(QStringLiteral("io.kestrel.Paint")));
        QCOMPARE(installedIds().size(), 2);
        QVERIFY(!FixtureTree::exists(data));
        // The trash lives under XDG_DATA_HOME, with the moved folder in files/ and a matching
        // .trashinfo record in info/.
        const QString trashed = m_home + QStringLiteral("/.local/share/Trash/files/io.kestrel.Paint");
        QVERIFY(FixtureTree::exists(trashed + QStringLiteral("/config/kpaint.ini")));
        QVERIFY(FixtureTree::exists(m_home + QStringLiteral("/.local/share/Trash/info/io.kestrel.Paint.trashinfo")));
        // The list is read again and the app is no longer in it.
        QVERIFY(QTest::qWaitFor([&] { return !service.isLoading(); }, 20000));
        QCOMPARE(service.apps().size(), 2);
    }
};

QUILLMERE_TEST(FlatpakIntegrationTest)
#include "tst_FlatpakIntegration.moc"
