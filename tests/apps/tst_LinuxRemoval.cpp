/*
 * Drives the app manager's removal paths on Linux against a scratch file tree. Flatpak apps are
 * removed by running a flatpak program that an environment variable points to, and a fake process
 * runner scripts its answers. AppImages and bundles go to a Trash fake that records each move. The
 * nested Fixture builds installations, data folders and sizes, then loads the catalog; the tests
 * script flatpak's answer with answer() and start the sheet's Uninstall, a bulk run or an
 * administrator retry through an AppManagerController. Each test then checks the runner,
 * administrator and Trash calls, what is left on disk, the result's texts and the shared history.
 */
#include "AppImageFixture.h"
#include "FakeProcessRunner.h"
#include "FlatpakFixture.h"
#include "RemovalFixture.h"
#include "ScopedEnvironment.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include "apps/AppManagerController.h"
#include "platform/FileName.h"
#include "platform/FlatpakCommand.h"
#include "platform/FlatpakInstallation.h"
#include "platform/LinuxProcessRunner.h"

#include <atomic>
#include <functional>
#include <memory>

// Uninstalling Flatpak apps through the flatpak program (a fake one here) and AppImages through the Trash.
class LinuxRemovalTest : public QObject
{
    Q_OBJECT

private:
    // The program path the fixture stores in FlatpakCommand's program variable. The handler that
    // answer() installs compares each call's program with this exact string, so only calls to this
    // spelling of the path are scripted; every other program really runs.
    static constexpr char FakeFlatpak[] = "/opt/test/flatpak";

    // Adds three things to RemovalFixture: the fake runner, the environment that points
    // FlatpakCommand at FakeFlatpak, and the data folder of the app flatpak() built last. Each
    // test builds its own Fixture, so locations, handlers and mounts set by one row never reach
    // the next.
    struct Fixture : RemovalFixture
    {
        // Records every program call the service makes; tests read calls() to see how many times
        // flatpak ran and with which arguments, and setHandler decides what each call returns.
        FakeProcessRunner runner;
        ScopedEnvironment environment;
        // The app's ~/.var/app folder, measured at 8192 bytes. It stays empty until flatpak()
        // runs, and tests compare Trash requests and leftovers on disk against it.
        QString dataFolder;

        Fixture()
        {
            // Set before any scan or removal, so every flatpak run the service starts goes to
            // FakeFlatpak and never to a flatpak found on PATH.
            environment.set(FlatpakCommand::ProgramVariable, QByteArray(FakeFlatpak));
            // Locations are copied, edited and set back whole. The system installation is moved to
            // <root>/system so scans read only the scratch tree.
            AppLocations where = service.locations();
            where.systemFlatpak = tree.path(QStringLiteral("system"));
            service.setLocations(where);
        }

        // A Flatpak app of the user or system installation, or of the further system installation installations.d
        // declares by the name declared, with ~/.var/app data of 8 KB, scanned. at: where the installation is, when
        // not in its usual place (the system's is reached through <root>/system, a link the caller makes).
        RealInstalledApp flatpak(bool system = false, const QString &declared = {}, const QString &at = {})
        {
            // By default the system app lands in <root>/system, the folder the constructor made
            // the system installation, and the user's app lands in the fake home's Flatpak folder.
            QString installation = system ? QStringLiteral("system") : QStringLiteral("home/.local/share/flatpak");
            if (!declared.isEmpty()) {
                // With a declared name the installation is cards/<name>/flatpak unless at is
                // given. For example, "sdcard" with no at gives cards/sdcard/flatpak, and its
                // config's Path is that folder's full path in the tree.
                installation = at.isEmpty() ? QStringLiteral("cards/") + declared + QStringLiteral("/flatpak") : at;
                // Writes the installations.d entry in the section-and-Path form flatpak reads,
                // with the installation's absolute path so the scan can match the app's folder to
                // the name.
                tree.file(
                    QStringLiteral("etc/flatpak/installations.d/") + declared + QStringLiteral(".conf"),
                    QStringLiteral("[Installation \"%1\"]\nPath=%2\n").arg(declared, tree.path(installation)).toUtf8());
                // The config folder is set only when a name is declared. The user and system rows
                // therefore scan no installations.d at all.
                AppLocations where = service.locations();
                where.flatpakInstallationsConfig = tree.path(QStringLiteral("etc/flatpak/installations.d"));
                service.setLocations(where);
            }
            // The deployment goes to at whenever at is given, even with no declared name. This
            // lets a test put a system app behind the <root>/system link or in a folder that only
            // installations.d names.
            const QString deployment = FlatpakFixture::deploy(
                tree, at.isEmpty() ? installation : at,
                {QStringLiteral("io.kestrel.Paint"), QStringLiteral("Kestrel Paint"), QStringLiteral("3.2.1")});
            // 900000 bytes for the deployment plus 8192 for the data folder give the 908192 bytes
            // the log reports. Divided by 1024 that is about 886.9, shown as "887 KB freed".
            probe.setSize(deployment, 900000);
            dataFolder = measuredFolder(probe, QStringLiteral(".var/app/io.kestrel.Paint"), 8192);
            // The rescan runs after everything is on disk, so the returned app carries its
            // installation, its installation name and the data folder as an associated file. The
            // dereference assumes the scan found the app.
            load();
            return *appNamed(QStringLiteral("Kestrel Paint"));
        }

        // flatpak answers with this exit code and error output (the first `refused` calls with a refusal of
        // the user instead, after doing meanwhile when given); every other program really runs.
        void answer(int exitCode, const QByteArray &errorOutput = {}, int refused = 0,
                    const std::function<void()> &meanwhile = {})
        {
            // The shared pointer makes every copy of the handler count down one counter. fetch_sub
            // returns the value before the decrement: with refused = 1 the first flatpak call sees
            // 1 and is refused, the second sees 0 and gets exitCode. With refused = 0 no call is
            // refused. The counter then goes negative, which still reads as not refused.
            auto refusals = std::make_shared<std::atomic<int>>(refused);
            runner.setHandler([exitCode, errorOutput, refusals, meanwhile](const FakeProcessRunner::Call &call) {
                // Programs other than FakeFlatpak go to a real LinuxProcessRunner with their tag,
                // so the other commands the service runs keep their real results.
                if (call.program != QLatin1String(FakeFlatpak))
                    return LinuxProcessRunner().run(call.program, call.arguments, call.tag);
                ProcessResult result;
                // Marked as started so the result reads as a program that ran and exited with a
                // code, not one that could not be launched.
                result.started = true;
                result.exitCode = exitCode;
                result.errorOutput = errorOutput;
                // The refusal replaces both the exit code and the error output, whatever exitCode
                // and errorOutput the test passed.
                if (refusals->fetch_sub(1) > 0) {
                    // meanwhile runs inside the refused call, before its result goes back. A test
                    // can use it to pull a disk out between the user's refused attempt and the
                    // administrator retry.
                    if (meanwhile)
                        meanwhile();
                    // The refusal text is the same one the first prompted row of
                    // refusedUninstallKeepsTheAppAndItsData feeds in, the kind the service answers
                    // with the administrator prompt.
                    result.exitCode = 1;
                    result.errorOutput = "error: Flatpak system operation Uninstall not allowed for user\n";
                }
                return result;
            });
        }

        // Disks get mounted under <root>/media, <root>/media/u, <root>/run/media/u and <root>/mnt.
        void mountUnderRoot()
        {
            // media and mnt are made as folders here; media/u and run/media/u are only named, and
            // they exist once a row writes files below them.
            AppLocations where = service.locations();
            where.mountFolders = {tree.folder(QStringLiteral("media")), tree.path(QStringLiteral("media/u")),
                                  tree.path(QStringLiteral("run/media/u")), tree.folder(QStringLiteral("mnt"))};
            service.setLocations(where);
        }

        // The app's uninstall: from the sheet, in a bulk run, or an administrator retry asked for directly; the
        // result once it shows.
        std::optional<UninstallResult> uninstallBy(const QString &how, const RealInstalledApp &app)
        {
            // A fresh controller over the fixture's service for each call. Its result is read only
            // once it stops being busy.
            AppManagerController controller(service);
            if (how == QLatin1String("sheet"))
                return uninstallThroughSheet(controller, app);
            if (how == QLatin1String("bulk")) {
                // toggleAllApps(false) is the call every bulk test here makes before
                // uninstallSelectedApps, so the one scanned app is part of the run.
                service.toggleAllApps(false);
                controller.uninstallSelectedApps();
            } else {
                // Any other how ("admin" in the rows) asks for the administrator retry alone,
                // reporting 0 leftover files and 0 bytes already removed. Compare
                // cancelledPromptNamesWhereTheAppStays, where 2 and 3000 appear in the message.
                controller.retryWithAdminPrivileges(app, 0, 0);
            }
            // Ten seconds at most; on a timeout the caller gets nullopt, and its result checks
            // then fail.
            if (!QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000))
                return std::nullopt;
            return controller.uninstallResult();
        }

        // The titles of the history's entries since it held before of them, newest first, once all are shown.
        static QStringList titlesSince(qsizetype before)
        {
            // Waits up to twenty seconds for the shared history to settle. On a timeout it returns
            // one title that no caller accepts, so the failure message names the cause.
            if (!QTest::qWaitFor([] { return HistoryService::shared().isSettled(); }, 20000))
                return {QStringLiteral("(the history did not settle)")};
            QStringList titles;
            const QList<HistoryEntry> entries = HistoryService::shared().entries();
            // Entries are newest first, so the first size - before entries are the new ones. For
            // example, 5 before and 7 now gives indexes 0 and 1. If the list shrank below before,
            // the loop runs no times.
            for (qsizetype i = 0; i < entries.size() - before; ++i)
                titles.append(entries.at(i).title);
            return titles;
        }
    };

private Q_SLOTS:
    // Each row maps where the app lives to the option flatpak receives: the user installation, the
    // system installation, or a name declared in installations.d.
    void flatpakAppIsUninstalledWithFlatpak_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("installation");
        QTest::newRow("user") << false << ""
                              << "--user";
        QTest::newRow("system") << true << ""
                                << "--system";
        QTest::newRow("a further installation, by its name") << true << "sdcard"
                                                             << "--installation=sdcard";
    }
    void flatpakAppIsUninstalledWithFlatpak()
    {
        QFETCH(bool, system);
        QFETCH(QString, declared);
        QFETCH(QString, installation);
        Fixture fixture;
        // The declared name is kept on the app as installationName. It is empty for the user and
        // system rows, and the third row expects "sdcard".
        const RealInstalledApp app = fixture.flatpak(system, declared);
        QCOMPARE(app.installationName, declared);
        // Exit 0 with no error output and no refusal, so the first flatpak call succeeds.
        fixture.answer(0);
        const qsizetype before = HistoryService::shared().entries().size();
        AppManagerController controller(fixture.service);
        const std::optional<UninstallResult> result = fixture.uninstallThroughSheet(controller, app);

        // Exactly one program call: the service runs flatpak once and nothing else through the
        // runner for this uninstall.
        QCOMPARE(fixture.runner.calls().size(), 1);
        const FakeProcessRunner::Call call = fixture.runner.calls().first();
        // FakeFlatpak came from the environment variable the constructor set, which shows that the
        // command took the program from there.
        QCOMPARE(call.program, QLatin1String(FakeFlatpak));
        // The deployed ref, after "--": the installation's own arch and branch, never read as an option.
        QCOMPARE(
            call.arguments,
            (QStringList{"uninstall", "--noninteractive", installation, "--", "app/io.kestrel.Paint/x86_64/stable"}));
        // The call's tag sets a positive bound on the error output kept from flatpak.
        QVERIFY(call.tag.errorOutputLimit > 0);
        // The data goes to the Trash; nothing asks for a password.
        QCOMPARE(fixture.trash.requestedPaths(), QStringList{fixture.dataFolder});
        QVERIFY(fixture.admin.calls().isEmpty());
        // One flatpak uninstall and one Trash move make the detail line, and 908192 bytes make its
        // 887 KB.
        QVERIFY(result && result->success);
        QCOMPARE(result->title(), QStringLiteral("Kestrel Paint cleaned"));
        QCOMPARE(result->detail(),
                 QStringLiteral("1 app uninstalled with Flatpak \u00b7 1 items moved to Trash \u00b7 "
                                "887 KB freed"));
        // Two items in the log: the app removed by flatpak and its data folder moved to the Trash.
        QVERIFY(fixture.log.contains(QStringLiteral("Uninstalled Kestrel Paint: 2 items, 908192 bytes")));
        // QTRY because the history entry may arrive after the result does.
        QTRY_COMPARE(HistoryService::shared().entries().size(), before + 1);
        QCOMPARE(HistoryService::shared().entries().first().title, QStringLiteral("Uninstalled Kestrel Paint"));
    }

    void refusedUninstallKeepsTheAppAndItsData_data()
    {
        // prompted marks the failures the service reads as a lack of rights. Only
        // system-installation failures qualify, so the user row's "Permission denied" is shown as
        // a plain failure.
        QTest::addColumn<bool>("system");
        QTest::addColumn<QByteArray>("errorOutput");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("prompted");
        // The expected message keeps only flatpak's error line, without the progress line before
        // it, the "error: " prefix or the newline.
        QTest::newRow("system, polkit refuses the user")
            << true
            << QByteArray("Uninstalling 1/1\u2026\nerror: Flatpak system operation Uninstall not allowed for user\n")
            << "Flatpak system operation Uninstall not allowed for user" << true;
        // A write refused by file permissions in the system installation also counts as a lack of
        // rights and goes to the prompt.
        QTest::newRow("system, written without rights")
            << true << QByteArray("error: Can't remove /var/lib/flatpak/app/x: Permission denied\n")
            << "Can't remove /var/lib/flatpak/app/x: Permission denied" << true;
        // A ref flatpak does not know is a real failure; it is shown, with no prompt.
        QTest::newRow("system, another failure")
            << true << QByteArray("error: app/io.kestrel.Paint/x86_64/stable not installed\n")
            << "app/io.kestrel.Paint/x86_64/stable not installed" << false;
        QTest::newRow("user installation")
            << false << QByteArray("error: Permission denied\n") << "Permission denied" << false;
    }
    void refusedUninstallKeepsTheAppAndItsData()
    {
        QFETCH(bool, system);
        QFETCH(QByteArray, errorOutput);
        QFETCH(QString, message);
        QFETCH(bool, prompted);
        Fixture fixture;
        const RealInstalledApp app = fixture.flatpak(system);
        // Every flatpak call fails with exit 1 and the row's output; refused is 0, so the fixed
        // refusal text never replaces it.
        fixture.answer(1, errorOutput);
        // The prompt, when it comes, is dismissed.
        fixture.admin.setExitCode(126);
        AppManagerController controller(fixture.service);
        const std::optional<UninstallResult> result = fixture.uninstallThroughSheet(controller, app);

        // Nothing moved: no Trash request, the data folder is still there, the app is still listed
        // and selected, and the confirmation is closed.
        QVERIFY(!controller.isBusy());
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        QVERIFY(FixtureTree::exists(fixture.dataFolder));
        QVERIFY(fixture.service.app(app.id));
        QCOMPARE(controller.selectedApp()->id, app.id);
        QVERIFY(!controller.showConfirmation());
        // A refusal of the user goes to the administrator prompt, as in a bulk run; dismissing it with
        // nothing moved before ends silently. Any other failure is shown, with nothing to retry.
        QCOMPARE(fixture.admin.calls().size(), prompted ? 1 : 0);
        // A dismissed prompt with nothing moved before yields no result at all, so the rest of the
        // checks apply only to shown failures.
        if (prompted) {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result && !result->success);
        QCOMPARE(result->title(), QStringLiteral("Failed: Kestrel Paint"));
        // The error is a fixed prefix followed by flatpak's cleaned error line. For example,
        // "error: Permission denied\n" becomes "Couldn't uninstall the app with Flatpak:
        // Permission denied".
        QCOMPARE(*result->error, QStringLiteral("Couldn't uninstall the app with Flatpak: ") + message);
        // Nothing is offered for retry, since these failures are not about rights.
        QVERIFY(!result->offersRetry());
    }

    void refusedSystemAppGoesToThePrompt_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("declared");
        // Three rows: the prompt succeeds, the prompt fails and is retried from the result banner,
        // and a declared installation's app has its name passed under the prompt.
        QTest::newRow("password given") << "given"
                                        << "";
        QTest::newRow("prompt failed, then retried from the banner") << "failed"
                                                                     << "";
        QTest::newRow("a further installation's app, password given") << "given"
                                                                      << "sdcard";
    }
    void refusedSystemAppGoesToThePrompt()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, declared);
        Fixture fixture;
        const RealInstalledApp app = fixture.flatpak(true, declared);
        // The user's own attempt is refused; under the prompt flatpak succeeds.
        fixture.answer(0, {}, 1);
        // Exit 1 from the administrator fake stands for a prompt that failed rather than one that
        // was dismissed.
        if (prompt == QLatin1String("failed"))
            fixture.admin.setExitCode(1);
        // History size is taken first, so the entries of both attempts can be counted afterwards.
        const qsizetype before = HistoryService::shared().entries().size();
        AppManagerController controller(fixture.service);
        std::optional<UninstallResult> result = fixture.uninstallThroughSheet(controller, app);
        // The same uninstall under the prompt, as one argument vector.
        const QStringList asAdmin{FakeFlatpak,
                                  "uninstall",
                                  "--noninteractive",
                                  declared.isEmpty() ? "--system" : "--installation=" + declared,
                                  "--",
                                  "app/io.kestrel.Paint/x86_64/stable"};
        // The first administrator call carries the program followed by the same options as the
        // user's attempt, as separate elements with no shell string.
        QCOMPARE(fixture.admin.calls().first(), asAdmin);
        // In the failed row the prompt has failed once, so the app and its data are still in
        // place.
        if (prompt == QLatin1String("failed")) {
            QVERIFY(result && !result->success && result->offersRetry());
            QVERIFY(result->error->startsWith(QStringLiteral("Couldn't uninstall the app with Flatpak: ")));
            QVERIFY(FixtureTree::exists(fixture.dataFolder));
            // After runDirectly, retryFromResult goes through the prompt again, so the
            // administrator fake now holds two identical argument vectors.
            fixture.admin.runDirectly();
            controller.retryFromResult();
            QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 5000));
            QCOMPARE(fixture.admin.calls(), (QList<QStringList>{asAdmin, asAdmin}));
            result = controller.uninstallResult();
        }
        // Only once the app is gone does its ticked data go.
        QCOMPARE(fixture.trash.requestedPaths(), QStringList{fixture.dataFolder});
        // Both rows end the same way: one Flatpak uninstall, the data folder moved, and 887 KB
        // from the 908192 measured bytes.
        QVERIFY(result && result->success);
        QCOMPARE(result->detail(),
                 QStringLiteral("1 app uninstalled with Flatpak \u00b7 1 items moved to Trash \u00b7 "
                                "887 KB freed"));
        // The app is gone from the service, and the controller's selection is cleared with it.
        QVERIFY(!fixture.service.app(app.id));
        QVERIFY(!controller.selectedApp());
        // The refused attempt and the retry each have their entry.
        QTRY_VERIFY(HistoryService::shared().entries().size() >= before + 2);
        QCOMPARE(HistoryService::shared().entries().first().title, QStringLiteral("Uninstalled Kestrel Paint"));
    }

    // A cancelled password prompt after leftovers went says where the app still is, as the user knows it.
    void cancelledPromptNamesWhereTheAppStays_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("system Flatpak app") << "system";
        QTest::newRow("AppImage") << "appimage";
    }
    void cancelledPromptNamesWhereTheAppStays()
    {
        QFETCH(QString, kind);
        Fixture fixture;
        RealInstalledApp app;
        QString folder;
        // The AppImage row uses a file in ~/Applications that the scan names "Tool"; the other row
        // uses a system Flatpak app.
        if (kind == QLatin1String("appimage")) {
            fixture.homeFile(QStringLiteral("Applications/Tool-1.0.AppImage"));
            QVERIFY(fixture.load());
            app = *fixture.appNamed(QStringLiteral("Tool"));
            folder = fixture.home + QStringLiteral("/Applications");
        } else {
            // Only the system installation asks for a password.
            app = fixture.flatpak(true);
            folder = fixture.tree.path(QStringLiteral("system"));
        }
        // 126 from the administrator fake is the same exit code
        // refusedUninstallKeepsTheAppAndItsData uses for a dismissed prompt.
        fixture.admin.setExitCode(126);
        AppManagerController controller(fixture.service);
        // Two leftover files and 3000 bytes are reported as already removed. 3000 / 1024 is about
        // 2.93, which the message shows as "2.9 KB".
        controller.retryWithAdminPrivileges(app, 2, 3000);
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy() && controller.uninstallResult(); }, 5000));
        // The folder named is the app's own location: ~/Applications for the AppImage and
        // <root>/system for the system app.
        QCOMPARE(*controller.uninstallResult()->error,
                 QStringLiteral("Admin auth cancelled. Removed 2 leftover files (2.9 KB); the app itself is still "
                                "in %1.")
                     .arg(folder));
    }

    // Checks FlatpakCommand alone, with no service. It refuses refs it cannot pass as one
    // argument, refuses installation names flatpak would not map back, and reports a program that
    // cannot be found.
    void flatpakCommandRefusesWhatItCannotRun()
    {
        // These fakes are built here and must still be empty at the end; no refusal below may turn
        // into a program run or a prompt.
        FakeProcessRunner runner;
        FakeAdminRunner admin;
        ScopedEnvironment environment;
        const QString stable = QStringLiteral("stable");
        const QString arch = QStringLiteral("x86_64");
        const QString id = QStringLiteral("io.kestrel.Paint");
        // Each bad deployment puts an option-like or slash-holding value in one part of the ref:
        // the id "--system", the arch "--user", the branch "-v" or the branch "a/b".
        for (const FlatpakDeployment &bad : {FlatpakDeployment{QStringLiteral("--system"), arch, stable, {}},
                                             FlatpakDeployment{id, QStringLiteral("--user"), stable, {}},
                                             FlatpakDeployment{id, arch, QStringLiteral("-v"), {}},
                                             FlatpakDeployment{id, arch, QStringLiteral("a/b"), {}}}) {
            // Both the user command and the administrator command refuse each of them, with ok
            // false.
            QVERIFY(!FlatpakCommand::uninstall(bad, FlatpakCommand::Installation::User).ok);
            QVERIFY(!FlatpakCommand::uninstallAsAdmin(bad).ok);
        }
        // A name that cannot stand for its installation alone is the installation's fault, never the app's.
        const FlatpakDeployment paint{id, arch, stable, {}};
        // The names tried: the three flatpak reserves, a space, a slash, a line break, a letter
        // beyond ASCII, and 81 characters, one past the limit.
        for (const QString &name : {QStringLiteral("default"), QStringLiteral("user"), QStringLiteral("system"),
                                    QStringLiteral("my card"), QStringLiteral("a/b"), QStringLiteral("line\nbreak"),
                                    QStringLiteral("carte-m\u00e9moire"), QString(81, u'x')}) {
            // A refused name gives an empty argument list. Both command forms return an outcome
            // whose message names the installation through shownName, so the fault is put on the
            // installation.
            QVERIFY(FlatpakCommand::uninstallArguments(paint, FlatpakCommand::Installation::System, name).isEmpty());
            for (const FlatpakCommand::Outcome &outcome :
                 {FlatpakCommand::uninstall(paint, FlatpakCommand::Installation::System, name),
                  FlatpakCommand::uninstallAsAdmin(paint, name)}) {
                QVERIFY(!outcome.ok);
                QVERIFY2(outcome.message.startsWith(QStringLiteral("The Flatpak installation ")
                                                    + FlatpakCommand::shownName(name)
                                                    + QStringLiteral(" can't be named")),
                         qPrintable(outcome.message));
            }
        }
        // The names flatpak reads from installations.d: at most 80 of ASCII letters, digits, "-", "_" and ".".
        for (const QString &name : {QString(80, u'x'), QStringLiteral("SD_card-2.0"), QStringLiteral("-lead")})
            QCOMPARE(FlatpakCommand::uninstallArguments(paint, FlatpakCommand::Installation::System, name).value(2),
                     QStringLiteral("--installation=") + name);
        // With the variable unset and PATH pointing at a folder that does not exist, no flatpak
        // program can be found. The outcome says so, and nothing is run or prompted.
        environment.set(FlatpakCommand::ProgramVariable, std::nullopt);
        environment.set("PATH", QByteArray("/nonexistent"));
        const FlatpakCommand::Outcome missing =
            FlatpakCommand::uninstall({id, arch, stable, {}}, FlatpakCommand::Installation::User);
        QVERIFY(!missing.ok);
        QCOMPARE(missing.message, QStringLiteral("The flatpak program was not found."));
        QVERIFY(runner.calls().isEmpty());
        QVERIFY(admin.calls().isEmpty());
    }

    // The disk that holds the app's installation (or its AppImage) goes away after the scan, or while flatpak refuses
    // the user before the administrator retry: the app is not taken for gone, and nothing of it or its data moves.
    void appOnADiskNotThereIsLeftAsItIs_data()
    {
        QTest::addColumn<QString>("kind"); // "declared" (as "sdcard"), "system" (through <root>/system) or "appimage"
        QTest::addColumn<QString>("at"); // the installation, or the AppImage file, below <root>
        QTest::addColumn<QString>("gone"); // the folder below <root> that goes away
        QTest::addColumn<QString>("how"); // the sheet's Uninstall, a bulk run, or the administrator retry alone
        QTest::addColumn<bool>("refused"); // flatpak refuses the user first, and the folder goes meanwhile
        QTest::addColumn<QString>("message");
        // <root> in the expected messages is replaced with the tree's root in the test body.
        const QString card =
            QStringLiteral("The disk that holds the Flatpak installation \u201csdcard\u201d isn't there "
                           "(<root>/run/media/u/SDCARD/flatpak), so nothing was uninstalled or moved.");
        // The first four rows cover the sheet and a bulk run, each with the card gone before the
        // uninstall or gone during the refused flatpak call.
        QTest::newRow("card pulled out of /run/media") << "declared"
                                                       << "run/media/u/SDCARD/flatpak"
                                                       << "run/media/u/SDCARD"
                                                       << "sheet" << false << card;
        QTest::newRow("card pulled out, in a bulk run") << "declared"
                                                        << "run/media/u/SDCARD/flatpak"
                                                        << "run/media/u/SDCARD"
                                                        << "bulk" << false << card;
        QTest::newRow("card pulled out before the administrator retry") << "declared"
                                                                        << "run/media/u/SDCARD/flatpak"
                                                                        << "run/media/u/SDCARD"
                                                                        << "sheet" << true << card;
        QTest::newRow("card pulled out before a bulk run's administrator retry") << "declared"
                                                                                 << "run/media/u/SDCARD/flatpak"
                                                                                 << "run/media/u/SDCARD"
                                                                                 << "bulk" << true << card;
        // srv/games is below none of the mount folders mountUnderRoot lists, so the missing
        // installation is noticed without a known mount folder.
        QTest::newRow("declared installation's folders gone, far from any mount folder")
            << "declared"
            << "srv/games/flatpak"
            << "srv/games"
            << "sheet" << false
            << "The disk that holds the Flatpak installation \u201csdcard\u201d isn't there "
               "(<root>/srv/games/flatpak), "
               "so nothing was uninstalled or moved.";
        // An installation at the root of its disk: unmounted, its mount point stays, empty.
        const QString atItsRoot =
            QStringLiteral("The disk that holds the Flatpak installation \u201csdcard\u201d "
                           "isn't there (<root>/mnt/games), so nothing was uninstalled or moved.");
        // Only mnt/games/app is removed. The mount point mnt/games stays as an empty folder, as an
        // unmounted disk's would, and the message names mnt/games.
        QTest::newRow("installation at a disk's root, unmounted") << "declared"
                                                                  << "mnt/games"
                                                                  << "mnt/games/app"
                                                                  << "sheet" << false << atItsRoot;
        // The same as the row above, except that the app folder goes during the refused attempt.
        QTest::newRow("installation at a disk's root, unmounted before the administrator retry")
            << "declared"
            << "mnt/games"
            << "mnt/games/app"
            << "sheet" << true << atItsRoot;
        // <root>/system is a link into the disk. Once the disk goes the link dangles, and the
        // message names <root>/system, the system installation's path, not the link's target.
        QTest::newRow("system installation linked into a disk pulled out before the administrator retry")
            << "system"
            << "media/u/disk/flatpak"
            << "media/u/disk"
            << "sheet" << true
            << "The disk that holds the system's Flatpak installation isn't there (<root>/system), so nothing was "
               "uninstalled or moved.";
        // The message names the AppImage file itself.
        const QString appImage =
            QStringLiteral("The disk that holds Toolbox isn't there (<root>/media/u/disk/Toolbox.AppImage), so nothing "
                           "was moved.");
        QTest::newRow("AppImage on a disk pulled out") << "appimage"
                                                       << "media/u/disk/Toolbox.AppImage"
                                                       << "media/u/disk"
                                                       << "sheet" << false << appImage;
        QTest::newRow("AppImage on a disk pulled out, in a bulk run") << "appimage"
                                                                      << "media/u/disk/Toolbox.AppImage"
                                                                      << "media/u/disk"
                                                                      << "bulk" << false << appImage;
        // Asked as administrator, the AppImage message ends with "it was left where it is" instead
        // of "nothing was moved".
        QTest::newRow("AppImage on a disk pulled out, asked as administrator")
            << "appimage"
            << "media/u/disk/Toolbox.AppImage"
            << "media/u/disk"
            << "admin" << false
            << "The disk that holds Toolbox isn't there (<root>/media/u/disk/Toolbox.AppImage), so it was left where "
               "it is.";
    }
    void appOnADiskNotThereIsLeftAsItIs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, at);
        QFETCH(QString, gone);
        QFETCH(QString, how);
        QFETCH(bool, refused);
        QFETCH(QString, message);
        Fixture fixture;
        const QString root = fixture.tree.root();
        // The mount folders are placed under the tree's root, so the media and mnt rows sit where
        // disks are looked for.
        fixture.mountUnderRoot();
        // Every probed path measures 4096 bytes, so no size depends on what is on the real disk.
        fixture.probe.setHandler([](const QString &) { return qint64(4096); });
        RealInstalledApp app;
        QStringList kept;
        if (kind == QLatin1String("appimage")) {
            // runtime(2) gives the content the AppImage file is written with; the row is skipped
            // when it comes back empty.
            const QByteArray runtime = AppImageFixture::runtime(2);
            if (runtime.isEmpty())
                QSKIP("no ELF program to mark as an AppImage runtime");
            const QString file = fixture.tree.file(at, runtime);
            // kept holds the launcher whose Exec is the AppImage and the app's config folder: the
            // two rows the scan offers for it.
            kept = {
                fixture.tree.file(
                    QStringLiteral("home/.local/share/applications/com.example.Toolbox.desktop"),
                    QStringLiteral("[Desktop Entry]\nType=Application\nName=Toolbox\nExec=%1\n").arg(file).toUtf8()),
                fixture.homeFolder(QStringLiteral(".config/com.example.Toolbox"))};
            QVERIFY(fixture.load());
            app = *fixture.appNamed(QStringLiteral("Toolbox"));
        } else {
            // For the system kind, <root>/system becomes a link to at before the scan; flatpak()
            // then deploys at at, so the app is found through the link.
            if (kind == QLatin1String("system"))
                fixture.tree.link(QStringLiteral("system"), fixture.tree.path(at));
            // declared names "sdcard" only for that kind; the system kind deploys at at with no
            // installations.d entry.
            app = fixture.flatpak(true, kind == QLatin1String("declared") ? QStringLiteral("sdcard") : QString(), at);
            kept = {fixture.dataFolder};
        }
        // The offered associated files must be exactly the kept items. Both lists are sorted
        // because order is not part of the check.
        QStringList offered = AppsFixture::paths(app.associatedFiles);
        offered.sort();
        kept.sort();
        QCOMPARE(offered, kept);
        const QString disk = fixture.tree.path(gone);
        // removeTree takes the path as encoded file-name bytes; pullOut removes the whole folder
        // that stands for the disk.
        const auto pullOut = [disk] { TempFolder::removeTree(FileName::encode(disk)); };
        // When refused, the disk goes inside the refused flatpak call, so it was there at the
        // user's attempt and gone at the retry; otherwise it goes before the uninstall starts.
        if (refused)
            fixture.answer(0, {}, 1, pullOut);
        else
            pullOut();
        const qsizetype before = HistoryService::shared().entries().size();
        const std::optional<UninstallResult> result = fixture.uninstallBy(how, app);

        QVERIFY(!FixtureTree::exists(disk));
        // One flatpak call when refused (the user's attempt) and none otherwise. The service sees
        // the missing disk before it runs flatpak.
        QCOMPARE(fixture.runner.calls().size(), refused ? 1 : 0);
        // The prompt never opens, not even after the refusal, because the missing disk is found
        // first.
        QVERIFY(fixture.admin.calls().isEmpty());
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        // Each kept item still exists, and the failing one is named in the message.
        for (const QString &item : std::as_const(kept))
            QVERIFY2(FixtureTree::exists(item), qPrintable(item));
        // The app is still listed; a missing installation is not taken as the app being gone.
        QVERIFY(fixture.service.app(app.id));
        message.replace(QStringLiteral("<root>"), root);
        QVERIFY(result && !result->success && !result->offersRetry());
        // Bulk runs prefix the message with their summary sentence; the sheet and the
        // administrator retry show it alone.
        QCOMPARE(*result->error,
                 how == QLatin1String("bulk") ? QStringLiteral("Some apps could not be uninstalled. ") + message
                                              : message);
        // Only what was done: an uninstall that failed, never one that succeeded; the administrator retry alone did
        // nothing.
        const QStringList titles = Fixture::titlesSince(before);
        // The administrator retry alone adds no history entry. The sheet and bulk runs add
        // entries, and each must be a failure for this app.
        QCOMPARE(titles.isEmpty(), how == QLatin1String("admin"));
        for (const QString &title : titles)
            QCOMPARE(title, QStringLiteral("Uninstall failed: ") + app.name);
    }

    // The disk that holds the installation (at its root) or the AppImage is mounted anywhere, not where disks usually
    // are, and goes after the scan: unmounted, its mount point left bare, or another disk mounted there. The app is
    // not taken for gone, nothing of it or its data moves, and the outcome names the disk; the list read again says
    // the place can't be read, and the ghost scan offers none of its data.
    void appOnADiskUnmountedAnywhereIsLeftAsItIs_data()
    {
        QTest::addColumn<QString>("kind"); // "declared" (as "sdcard", at the disk's root) or "appimage"
        QTest::addColumn<QString>("disk"); // its mount point below <root>
        QTest::addColumn<QString>("how"); // the sheet's Uninstall, a bulk run, or the administrator retry alone
        QTest::addColumn<bool>("refused"); // flatpak refuses the user first, and the disk goes meanwhile
        QTest::addColumn<bool>("replaced"); // another disk, empty, is mounted in its place
        // For each of sheet and bulk: two declared rows (refused or not) and one AppImage row.
        const QStringList ways{"sheet", "bulk"};
        for (const QString &how : ways) {
            for (const bool refused : {false, true}) {
                QTest::addRow("installation at the root of a disk at /srv, %s%s", qPrintable(how),
                              refused ? ", before the administrator retry" : "")
                    << "declared"
                    << "srv/games" << how << refused << false;
            }
            QTest::addRow("AppImage on a disk at /data, %s", qPrintable(how)) << "appimage"
                                                                              << "data" << how << false << false;
        }
        // run/media/mmcblk0p1 lies beside run/media/u, not inside it, so it too is outside the
        // listed mount folders.
        QTest::newRow("SD card at /run/media/mmcblk0p1") << "declared"
                                                         << "run/media/mmcblk0p1"
                                                         << "sheet" << false << false;
        // replaced mounts a second, empty tmpfs at the same point, so the folder exists but holds
        // none of the app.
        QTest::newRow("another disk mounted in its place") << "declared"
                                                           << "srv/games"
                                                           << "sheet" << false << true;
        QTest::newRow("AppImage on a disk at /data, asked as administrator") << "appimage"
                                                                             << "data"
                                                                             << "admin" << false << false;
        QTest::newRow("AppImage with another disk mounted in its place") << "appimage"
                                                                         << "data"
                                                                         << "bulk" << false << true;
    }
    void appOnADiskUnmountedAnywhereIsLeftAsItIs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, disk);
        QFETCH(QString, how);
        QFETCH(bool, refused);
        QFETCH(bool, replaced);
        Fixture fixture;
        const QString root = fixture.tree.root();
        // The mounts are made under the tree's root. A non-zero error from mounting a tmpfs skips
        // the row with the system's text for that error.
        TestMounts mounts(FileName::encode(root));
        const QByteArray point = FileName::encode(fixture.tree.folder(disk));
        if (const int error = mounts.tmpfs(point, "size=8m"))
            QSKIP(qPrintable(QStringLiteral("cannot mount here: %1").arg(qt_error_string(error))));
        // The listed mount folders are set after the tmpfs is mounted, and none of them is the
        // tmpfs point.
        fixture.mountUnderRoot();
        fixture.probe.setHandler([](const QString &) { return qint64(4096); });
        RealInstalledApp app;
        QStringList kept;
        QString place;
        if (kind == QLatin1String("appimage")) {
            const QByteArray runtime = AppImageFixture::runtime(2);
            if (runtime.isEmpty())
                QSKIP("no ELF program to mark as an AppImage runtime");
            // For the AppImage the place is the file on the mounted disk; for the installation it
            // is the mount point itself.
            place = fixture.tree.file(disk + QStringLiteral("/Toolbox.AppImage"), runtime);
            kept = {
                fixture.tree.file(
                    QStringLiteral("home/.local/share/applications/com.example.Toolbox.desktop"),
                    QStringLiteral("[Desktop Entry]\nType=Application\nName=Toolbox\nExec=%1\n").arg(place).toUtf8()),
                fixture.homeFolder(QStringLiteral(".config/com.example.Toolbox"))};
            QVERIFY(fixture.load());
            app = *fixture.appNamed(QStringLiteral("Toolbox"));
        } else {
            place = fixture.tree.path(disk);
            app = fixture.flatpak(true, QStringLiteral("sdcard"), disk);
            kept = {fixture.dataFolder};
        }
        // The scan records the mount that holds the app, and its point must be the disk folder,
        // since the later messages depend on it.
        QVERIFY(app.placeMount);
        QCOMPARE(app.placeMount->point(), fixture.tree.path(disk));
        // mounts is captured by reference; pullOut runs while the test body still holds it, either
        // directly or inside the refused flatpak call.
        const auto pullOut = [point, replaced, &mounts] {
            TestMounts::unmount(point);
            // The replacing tmpfs is mounted with no options, empty.
            if (replaced)
                mounts.tmpfs(point);
        };
        if (refused)
            fixture.answer(0, {}, 1, pullOut);
        else
            pullOut();
        const qsizetype before = HistoryService::shared().entries().size();
        const std::optional<UninstallResult> result = fixture.uninstallBy(how, app);

        // The app's path no longer exists: the point is bare or holds the new empty disk.
        QVERIFY(!FixtureTree::exists(app.path));
        QCOMPARE(fixture.runner.calls().size(), refused ? 1 : 0);
        QVERIFY(fixture.admin.calls().isEmpty());
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        for (const QString &item : std::as_const(kept))
            QVERIFY2(FixtureTree::exists(item), qPrintable(item));
        QVERIFY(fixture.service.app(app.id));
        // The AppImage message names the file and says "nothing was moved", or "it was left where
        // it is" for the administrator retry; the installation message names "sdcard" and the
        // mount point.
        const QString message = kind == QLatin1String("appimage")
            ? QStringLiteral("The disk that holds Toolbox isn't there (%1), so %2.")
                  .arg(place,
                       how == QLatin1String("admin") ? QStringLiteral("it was left where it is")
                                                     : QStringLiteral("nothing was moved"))
            : QStringLiteral("The disk that holds the Flatpak installation \u201csdcard\u201d isn't there (%1), so "
                             "nothing was uninstalled or moved.")
                  .arg(place);
        QVERIFY(result && !result->success && !result->offersRetry());
        QCOMPARE(*result->error,
                 how == QLatin1String("bulk") ? QStringLiteral("Some apps could not be uninstalled. ") + message
                                              : message);
        const QStringList titles = Fixture::titlesSince(before);
        QCOMPARE(titles.isEmpty(), how == QLatin1String("admin"));
        for (const QString &title : titles)
            QCOMPARE(title, QStringLiteral("Uninstall failed: ") + app.name);

        // Read again while the disk is away, the place cannot be read: never an empty installation or a file gone,
        // so nothing of its data is offered as a leftover.
        QVERIFY(fixture.load());
        // Read again while the disk is away, the app is no longer listed.
        QVERIFY(!fixture.appNamed(app.name));
        // True when some unreadable place has the app's place as its path and is flagged as not
        // mounted.
        const auto notMounted = [&place](const QList<AppCatalog::UnreadablePlace> &places) {
            return std::any_of(places.cbegin(), places.cend(), [&place](const AppCatalog::UnreadablePlace &each) {
                return each.path == place && each.notMounted;
            });
        };
        QVERIFY(notMounted(fixture.service.appsUnreadablePlaces()));
        // The ghost scan runs after the reload. It must flag the same place, and any kept path it
        // lists as a ghost's file must be unticked.
        QVERIFY(fixture.scanGhosts());
        QVERIFY(notMounted(fixture.service.ghostsUnreadablePlaces()));
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            for (const AssociatedFile &file : ghost.files)
                QVERIFY2(!kept.contains(file.path) || !file.selected, qPrintable(file.path));
        }
    }

    // The name given to flatpak's --installation= stands for the installation the app was found in, and for no other
    // folder: one flatpak gives a meaning of its own, one two installations share, one flatpak cannot take, and one
    // whose declaration changed since the scan are refused before anything runs, naming the installation and why.
    void installationNameStandsForItAlone_data()
    {
        QTest::addColumn<QStringList>("declared"); // FILE|NAME|FOLDER below <root>, in installations.d
        QTest::addColumn<QString>("at"); // the app's installation below <root>
        QTest::addColumn<QString>("after"); // FILE|NAME|FOLDER written after the scan, FILE alone removed
        QTest::addColumn<QString>("how"); // the sheet's Uninstall, a bulk run, or the administrator retry
        QTest::addColumn<QString>("message"); // <root> for the fixture's root
        // %1 is the name as shown, %2 the installation below <root>, %3 the reason.
        const QString refused = QStringLiteral("The Flatpak installation \u201c%1\u201d (<root>/%2) can't be named to "
                                               "flatpak: %3. Nothing was uninstalled or moved.");
        const QString reserved = QStringLiteral("flatpak takes \u201cdefault\u201d for the system installation");
        // "default" is refused both from the sheet and for the administrator retry, with the same
        // reason.
        QTest::newRow("default") << QStringList{"default.conf|default|srv/flatpak"} << "srv/flatpak"
                                 << ""
                                 << "sheet" << refused.arg("default", "srv/flatpak", reserved);
        QTest::newRow("default, as administrator") << QStringList{"default.conf|default|srv/flatpak"} << "srv/flatpak"
                                                   << ""
                                                   << "admin" << refused.arg("default", "srv/flatpak", reserved);
        // Two configs give one name to two folders. Whichever folder holds the app, the message
        // names the other one.
        const QStringList twice{"a.conf|twice|cards/a/flatpak", "b.conf|twice|cards/b/flatpak"};
        QTest::newRow("one name declared twice")
            << twice << "cards/a/flatpak"
            << ""
            << "sheet"
            << refused.arg("twice", "cards/a/flatpak",
                           "another installation has the same name (" + QStringLiteral("<root>/cards/b/flatpak)"));
        QTest::newRow("one name declared twice, the other one in a bulk run")
            << twice << "cards/b/flatpak"
            << ""
            << "bulk"
            << refused.arg("twice", "cards/b/flatpak",
                           "another installation has the same name (" + QStringLiteral("<root>/cards/a/flatpak)"));
        // The 81-character name is shown as its first 40 characters followed by an ellipsis.
        QTest::newRow("a name of 81 characters")
            << QStringList{"long.conf|" + QString(81, u'x') + "|cards/long/flatpak"} << "cards/long/flatpak"
            << ""
            << "sheet"
            << refused.arg(QString(40, u'x') + QChar(0x2026), "cards/long/flatpak",
                           "its name is longer than 80 characters");
        // flatpak skips these entries of installations.d: the name reaches its own installations or none.
        const QString only = QStringLiteral(
            ", and flatpak takes only ASCII letters, digits, \u201c-\u201d, \u201c_\u201d and \u201c.\u201d");
        QTest::newRow("a name with a space")
            << QStringList{"card.conf|my card|cards/my/flatpak"} << "cards/my/flatpak"
            << ""
            << "admin" << refused.arg("my card", "cards/my/flatpak", "its name holds a space" + only);
        QTest::newRow("a name with a slash")
            << QStringList{"card.conf|cards/sd|cards/sd/flatpak"} << "cards/sd/flatpak"
            << ""
            << "sheet" << refused.arg("cards/sd", "cards/sd/flatpak", "its name holds \u201c/\u201d" + only);
        QTest::newRow("a name with a letter beyond ASCII")
            << QStringList{"card.conf|carte-m\u00e9moire|cards/sd/flatpak"} << "cards/sd/flatpak"
            << ""
            << "bulk"
            << refused.arg("carte-m\u00e9moire", "cards/sd/flatpak", "its name holds \u201c\u00e9\u201d" + only);
        // One row each for "user" and "system", names flatpak keeps for its own installations.
        for (const char *own : {"user", "system"}) {
            QTest::addRow("named %s", own)
                << QStringList{QStringLiteral("card.conf|%1|cards/sd/flatpak").arg(QLatin1String(own))}
                << "cards/sd/flatpak"
                << ""
                << "sheet"
                << refused.arg(QLatin1String(own), "cards/sd/flatpak",
                               QStringLiteral("flatpak keeps the name \u201c%1\u201d for its own installation")
                                   .arg(QLatin1String(own)));
        }
        // After the scan sd.conf is rewritten to point at another folder, so the name no longer
        // stands for the scanned installation.
        QTest::newRow("a name that now stands for another folder")
            << QStringList{"sd.conf|sdcard|cards/sd/flatpak"} << "cards/sd/flatpak"
            << "sd.conf|sdcard|cards/other/flatpak"
            << "sheet"
            << refused.arg("sdcard", "cards/sd/flatpak",
                           "that name now stands for another folder (" + QStringLiteral("<root>/cards/other/flatpak)"));
        // after holds only sd.conf, so the file is removed and no installation has the name at
        // uninstall time.
        QTest::newRow("a name no longer declared")
            << QStringList{"sd.conf|sdcard|cards/sd/flatpak"} << "cards/sd/flatpak"
            << "sd.conf"
            << "admin" << refused.arg("sdcard", "cards/sd/flatpak", "no installation has that name now");
    }
    void installationNameStandsForItAlone()
    {
        QFETCH(QStringList, declared);
        QFETCH(QString, at);
        QFETCH(QString, after);
        QFETCH(QString, how);
        QFETCH(QString, message);
        Fixture fixture;
        const QString root = fixture.tree.root();
        const QString config = QStringLiteral("etc/flatpak/installations.d/");
        // A line with one part removes that config file; three parts write a config giving the
        // name a Path under the root.
        const auto declare = [&](const QString &line) {
            const QStringList parts = line.split(u'|');
            if (parts.size() == 1) {
                QVERIFY(QFile::remove(fixture.tree.path(config + parts.at(0))));
                return;
            }
            fixture.tree.file(
                config + parts.at(0),
                QStringLiteral("[Installation \"%1\"]\nPath=%2/%3\n").arg(parts.at(1), root, parts.at(2)).toUtf8());
        };
        for (const QString &line : std::as_const(declared))
            declare(line);
        // The system installation is cleared, so the app can only be reached through
        // installations.d and its name.
        AppLocations where = fixture.service.locations();
        where.systemFlatpak.clear();
        where.flatpakInstallationsConfig = fixture.tree.path(config);
        fixture.service.setLocations(where);
        // declared is empty, so flatpak() writes no config of its own; the app is deployed at at,
        // and the scan must place it in that installation.
        const RealInstalledApp app = fixture.flatpak(true, {}, at);
        // The scan put the app in the folder the row named, so the refusal below is about the name
        // and not about where the app is.
        QCOMPARE(app.installation, fixture.tree.path(at));
        if (!after.isEmpty())
            declare(after);
        // flatpak would succeed if run, but the checks below require that it never runs.
        fixture.answer(0);
        const qsizetype before = HistoryService::shared().entries().size();
        const std::optional<UninstallResult> result = fixture.uninstallBy(how, app);

        // The name is refused before anything runs: no flatpak call, no prompt, no Trash move, and
        // the data is still there.
        QVERIFY(fixture.runner.calls().isEmpty());
        QVERIFY(fixture.admin.calls().isEmpty());
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        QVERIFY(FixtureTree::exists(fixture.dataFolder));
        message.replace(QStringLiteral("<root>"), root);
        QVERIFY(result && !result->success && !result->offersRetry());
        QCOMPARE(*result->error,
                 how == QLatin1String("bulk") ? QStringLiteral("Some apps could not be uninstalled. ") + message
                                              : message);
        // Entries for failures may appear, but none may read as a finished uninstall.
        for (const QString &title : Fixture::titlesSince(before))
            QVERIFY2(!title.startsWith(QStringLiteral("Uninstalled")), qPrintable(title));
    }

    // The app is updated after the scan: another commit is deployed and the scanned one removed,
    // so the uninstall must stop before flatpak runs.
    void updatedAppIsLeftForANewLook()
    {
        Fixture fixture;
        const RealInstalledApp app = fixture.flatpak();
        // An update deploys another commit and drops the scanned one.
        const QString branch =
            fixture.home + QStringLiteral("/.local/share/flatpak/app/io.kestrel.Paint/x86_64/stable");
        // The new commit folder sits beside the scanned one on the same branch.
        fixture.tree.folder(QStringLiteral("home/.local/share/flatpak/app/io.kestrel.Paint/x86_64/stable/newcommit"));
        // The scanned deployment, the app's path, is removed.
        QVERIFY(TempFolder::removeTree(FileName::encode(app.path)));
        QVERIFY(QFile::remove(branch + QStringLiteral("/active")));
        // active becomes a relative link to newcommit, which is how the branch points at its
        // current commit here.
        QVERIFY(QFile::link(QStringLiteral("newcommit"), branch + QStringLiteral("/active")));
        AppManagerController controller(fixture.service);
        const std::optional<UninstallResult> result = fixture.uninstallThroughSheet(controller, app);
        QVERIFY(fixture.runner.calls().isEmpty());
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        QVERIFY(result && !result->success);
        // The refusal names the change, and neither flatpak nor the Trash is reached.
        QVERIFY(result->error->contains(QStringLiteral("changed since it was scanned")));
    }

    // A Flatpak app counts as running when a bwrap process carries exactly its id, so the .Locale
    // id counts as another app. An AppImage counts as running only for its exact path, so APP.old
    // does not.
    void runningChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("flatpakId");
        QTest::addColumn<bool>("running");
        QTest::newRow("its sandbox") << "flatpak"
                                     << "/usr/bin/bwrap"
                                     << "io.kestrel.Paint" << true;
        QTest::newRow("another sandbox") << "flatpak"
                                         << "/usr/bin/bwrap"
                                         << "io.kestrel.Paint.Locale" << false;
        QTest::newRow("the AppImage itself") << "appimage"
                                             << "APP"
                                             << "" << true;
        QTest::newRow("another AppImage") << "appimage"
                                          << "APP.old"
                                          << "" << false;
    }
    void runningChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, executable);
        QFETCH(QString, flatpakId);
        QFETCH(bool, running);
        Fixture fixture;
        RealInstalledApp app;
        if (kind == QLatin1String("flatpak")) {
            app = fixture.flatpak();
        } else {
            fixture.homeFile(QStringLiteral("Applications/Tool-1.0.AppImage"));
            fixture.load();
            app = *fixture.appNamed(QStringLiteral("Tool"));
            // APP is replaced with the AppImage's real path, so the rows can be written before the
            // path is known.
            executable.replace(QStringLiteral("APP"), app.path);
        }
        // Each process is an executable and a Flatpak id; the shell with no id is there to be
        // ignored.
        fixture.running.setProcesses({{QStringLiteral("/usr/bin/bash"), QString()}, {executable, flatpakId}});
        QCOMPARE(AppService::isAppRunning(app), running);
    }

    void runningFlatpakAppIsRefused()
    {
        Fixture fixture;
        const RealInstalledApp app = fixture.flatpak();
        fixture.answer(0);
        // Only a bwrap with the app's exact id is running.
        fixture.running.setProcesses({{QStringLiteral("/usr/bin/bwrap"), QStringLiteral("io.kestrel.Paint")}});
        AppManagerController controller(fixture.service);
        const std::optional<UninstallResult> result = fixture.uninstallThroughSheet(controller, app);
        // The running app stops the uninstall before flatpak or the Trash is reached, and the
        // sheet's confirmation is closed.
        QVERIFY(fixture.runner.calls().isEmpty());
        QVERIFY(fixture.trash.requestedPaths().isEmpty());
        QVERIFY(result && !result->success);
        QCOMPARE(*result->error, QStringLiteral("Kestrel Paint is currently running. Quit it first, then try again."));
        QVERIFY(!controller.showConfirmation());
    }

    void appImageGoesToTheTrashWithItsLauncher()
    {
        Fixture fixture;
        // The file is written with 3000 bytes, but the probe below reports 4096 for it.
        const QString file = fixture.homeFile(QStringLiteral("Applications/Tool-1.0.AppImage"), 3000);
        fixture.probe.setSize(file, 4096);
        const QString entry =
            fixture.tree.file(QStringLiteral("home/.local/share/applications/tool.desktop"),
                              QStringLiteral("[Desktop Entry]\nName=Tool\nExec=%1\n").arg(file).toUtf8());
        // The launcher's Exec is the AppImage's path, which ties it to the app as an associated
        // file.
        fixture.probe.setSize(entry, 4096);
        fixture.load();
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Tool"));
        AppManagerController controller(fixture.service);
        const std::optional<UninstallResult> result = fixture.uninstallThroughSheet(controller, app);
        QVERIFY(fixture.runner.calls().isEmpty());
        // The app is moved first and its launcher second.
        QCOMPARE(fixture.trash.requestedPaths(), (QStringList{file, entry}));
        QVERIFY(result && result->success);
        // 4096 + 4096 = 8192 bytes, shown as "8.0 KB".
        QCOMPARE(result->detail(), QStringLiteral("2 items moved to Trash \u00b7 8.0 KB freed"));
    }

    // ~/.config/Nextcloud is listed (unticked) for a Nextcloud AppImage alone; the user ticks it, and before the
    // uninstall the Nextcloud package is installed, whose program is named so: it stays with the package.
    void itemNamedAfterAnAppInstalledSinceStays()
    {
        Fixture fixture;
        // Every path measures 4096 bytes, so sizes do not depend on the disk.
        fixture.probe.setHandler([](const QString &) { return qint64(4096); });
        // dataDirs is set to <root>/usr/share, so desktop entries written there later count as
        // installed apps.
        AppLocations where = fixture.service.locations();
        where.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        fixture.service.setLocations(where);
        const QString file = fixture.homeFile(QStringLiteral("Applications/Nextcloud-3.13.0-x86_64.AppImage"), 3000);
        const QString config = fixture.homeFolder(QStringLiteral(".config/Nextcloud"));
        fixture.load();
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Nextcloud"));
        // At scan time the only offered item is the config folder named after the app.
        QCOMPARE(app.associatedFiles.size(), 1);
        QCOMPARE(app.associatedFiles.first().path, config);

        // Written after the scan: a system desktop entry whose Exec program has the same name as
        // the config folder.
        fixture.tree.file(QStringLiteral("usr/share/applications/com.nextcloud.desktopclient.nextcloud.desktop"),
                          QByteArray("[Desktop Entry]\nType=Application\nName=Nextcloud Desktop\nExec=nextcloud %u\n"));
        AppManagerController controller(fixture.service);
        controller.selectApp(app.id);
        controller.openUninstallSheet();
        // Ticks the only row, so the uninstall would move it if nothing claimed it.
        controller.toggleSheetFile(controller.associatedFiles().first().id);
        QVERIFY(controller.associatedFiles().first().selected);
        controller.uninstall();
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 5000));
        // Only the AppImage file reaches the Trash; the ticked folder stays with the newly
        // installed package.
        QCOMPARE(fixture.trash.requestedPaths(), QStringList{file});
        QVERIFY(FixtureTree::exists(config));
        const std::optional<UninstallResult> result = controller.uninstallResult();
        QVERIFY(result && !result->success);
        // The failure counts the one kept item and says another installed app uses it.
        QCOMPARE(*result->error,
                 QStringLiteral("The app was moved to Trash, but 1 associated file(s) couldn't be "
                                "moved. Another installed app still uses 1 of them."));
    }

    // The app is the only one with id org.example.Same when the list is read; before its uninstall another app
    // with that id is installed. VAR, CONFIG and LAUNCHER: ~/.var/app/ID, ~/.config/ID and the user's
    // applications/ID.desktop, all ticked rows of the app; what the other app uses stays.
    void itemsAnotherAppNowUsesStay_data()
    {
        // kind is the scanned app, other is what appears between scan and uninstall, moved lists
        // the keys expected in the Trash, and error is the expected failure or empty for success.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<QString>("error");
        // With nothing new, both of the Flatpak app's rows move and the uninstall succeeds.
        QTest::newRow("Flatpak app, nothing new") << "flatpak"
                                                  << "none" << false << QStringList{"VAR", "CONFIG"} << "";
        // The same id installed system-wide claims both the data and the config, so nothing moves.
        QTest::newRow("Flatpak app, then the same id system-wide")
            << "flatpak"
            << "system" << false << QStringList{}
            << "The app was uninstalled with Flatpak, but 2 associated file(s) couldn't be moved. Another installed "
               "app still uses 2 of them.";
        // An AppImage launcher named for the id claims CONFIG only, so VAR moves and one item
        // stays.
        QTest::newRow("Flatpak app, then an AppImage launcher of that id")
            << "flatpak"
            << "appimage" << false << QStringList{"VAR"}
            << "The app was uninstalled with Flatpak, but 1 associated file(s) couldn't be moved. Another installed "
               "app still uses 1 of them.";
        // Once the Flatpak app appears, only the AppImage's launcher moves; VAR and CONFIG now
        // belong to it, so two stay.
        QTest::newRow("AppImage, then the Flatpak app")
            << "appimage"
            << "flatpak" << false << QStringList{"LAUNCHER"}
            << "The app was moved to Trash, but 2 associated file(s) couldn't be moved. Another installed app still "
               "uses 2 of them.";
        // The bulk message drops the "The app was moved to Trash" clause and keeps the counts.
        QTest::newRow("AppImage in a bulk run, then the Flatpak app")
            << "appimage"
            << "flatpak" << true << QStringList{"LAUNCHER"}
            << "2 associated file(s) couldn't be moved. Another installed app still uses 2 of them.";
        // A distribution entry of that id in usr/share claims the config; the bundle's VAR moves.
        QTest::newRow("bundle, then a distribution's desktop entry")
            << "bundle"
            << "entry" << false << QStringList{"VAR"}
            << "The app was moved to Trash, but 1 associated file(s) couldn't be moved. Another installed app still "
               "uses 1 of them.";
        // A card's installation, there and empty at the scan, is out at the uninstall: an app of it may use the id.
        const QString card = QStringLiteral("may belong to an app in a place that can't be read "
                                            "(<root>/media/u/SDCARD/flatpak: its disk isn't mounted).");
        // The card's installation was empty and readable at scan time and unmounted at uninstall
        // time. Both items stay, since an app there may use the id.
        QTest::newRow("Flatpak app, then a card's installation out")
            << "flatpak"
            << "card" << false << QStringList{}
            << "The app was uninstalled with Flatpak, but 2 associated file(s) couldn't be moved. 2 of them " + card;
        QTest::newRow("bundle in a bulk run, then a card's installation out")
            << "bundle"
            << "card" << true << QStringList{} << "2 associated file(s) couldn't be moved. 2 of them " + card;
    }
    void itemsAnotherAppNowUsesStay()
    {
        QFETCH(QString, kind);
        QFETCH(QString, other);
        QFETCH(bool, bulk);
        QFETCH(QStringList, moved);
        QFETCH(QString, error);
        Fixture fixture;
        // Every path measures 4096 bytes.
        fixture.probe.setHandler([](const QString &) { return qint64(4096); });
        AppLocations where = fixture.service.locations();
        where.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        fixture.service.setLocations(where);
        const QString id = QStringLiteral("org.example.Same");
        // One Flatpak app description, used for the scanned app and for the one installed later.
        const FlatpakApp same{id, QStringLiteral("Same"), QStringLiteral("1")};
        const QString launcher = QStringLiteral("home/.local/share/applications/org.example.Same.desktop");
        // Writes an AppImage and a user launcher named after the id whose Exec is that AppImage.
        const auto appImage = [&] {
            const QString file = fixture.homeFile(QStringLiteral("Applications/SameTool-1.0.AppImage"));
            fixture.tree.file(launcher, QStringLiteral("[Desktop Entry]\nName=Same\nExec=%1\n").arg(file).toUtf8());
        };
        // The three candidate items are created before the scan, so the scan can offer them.
        const QHash<QString, QString> items{{"VAR", fixture.homeFolder(QStringLiteral(".var/app/") + id)},
                                            {"CONFIG", fixture.homeFolder(QStringLiteral(".config/") + id)},
                                            {"LAUNCHER", fixture.tree.path(launcher)}};
        if (kind == QLatin1String("flatpak"))
            FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"), same);
        else if (kind == QLatin1String("appimage"))
            appImage();
        else
            fixture.bundle(QStringLiteral("Same.app"), QStringLiteral("Same"), id);
        // The card installation is declared under installations.d with an empty app folder, so at
        // scan time it is readable and holds nothing.
        if (other == QLatin1String("card")) {
            fixture.mountUnderRoot();
            fixture.tree.folder(QStringLiteral("media/u/SDCARD/flatpak/app"));
            fixture.tree.file(QStringLiteral("etc/flatpak/installations.d/sdcard.conf"),
                              "[Installation \"sdcard\"]\nPath="
                                  + FileName::encode(fixture.tree.path(QStringLiteral("media/u/SDCARD/flatpak")))
                                  + '\n');
            where = fixture.service.locations();
            where.flatpakInstallationsConfig = fixture.tree.path(QStringLiteral("etc/flatpak/installations.d"));
            fixture.service.setLocations(where);
        }
        QVERIFY(fixture.load());
        // Exactly one app exists at scan time; the other arrives only after the scan.
        QCOMPARE(fixture.service.apps().size(), 1);
        const RealInstalledApp app = fixture.service.apps().first();
        QStringList offered = AppsFixture::paths(app.associatedFiles);
        offered.sort();
        // A Flatpak app or bundle is offered VAR and CONFIG; an AppImage is also offered its
        // launcher.
        QStringList expectedRows{items["VAR"], items["CONFIG"]};
        if (kind == QLatin1String("appimage"))
            expectedRows.append(items["LAUNCHER"]);
        expectedRows.sort();
        QCOMPARE(offered, expectedRows);

        // The second app or the card's removal happens after the scan, so the catalog still holds
        // the first app alone.
        if (other == QLatin1String("system"))
            FlatpakFixture::deploy(fixture.tree, QStringLiteral("system"), same);
        else if (other == QLatin1String("flatpak"))
            FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"), same);
        else if (other == QLatin1String("appimage"))
            appImage();
        else if (other == QLatin1String("entry"))
            fixture.tree.file(QStringLiteral("usr/share/applications/org.example.Same.desktop"),
                              QByteArray("[Desktop Entry]\n"));
        else if (other == QLatin1String("card"))
            QVERIFY(TempFolder::removeTree(FileName::encode(fixture.tree.path(QStringLiteral("media/u/SDCARD")))));
        // flatpak would succeed, so any item that stays is kept by the check for other apps.
        fixture.answer(0);
        AppManagerController controller(fixture.service);
        std::optional<UninstallResult> result;
        if (bulk) {
            // Bulk rows select every app, here the only one, then run the bulk uninstall.
            fixture.service.toggleAllApps(false);
            controller.uninstallSelectedApps();
            QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
            result = controller.uninstallResult();
        } else {
            result = fixture.uninstallThroughSheet(controller, app);
        }

        QStringList trashed = fixture.trash.requestedPaths();
        // The app's own path is removed from the Trash list, leaving only the associated items
        // that moved.
        trashed.removeAll(app.path);
        QStringList expectedMoved;
        for (const QString &item : std::as_const(moved))
            expectedMoved.append(items[item]);
        trashed.sort();
        expectedMoved.sort();
        QCOMPARE(trashed, expectedMoved);
        // Each offered row exists exactly when it was not moved.
        for (const QString &path : std::as_const(expectedRows))
            QCOMPARE(FixtureTree::exists(path), !expectedMoved.contains(path));
        QVERIFY(result);
        QCOMPARE(result->success, error.isEmpty());
        // <root> in the card messages is replaced with the tree's root before the comparison.
        if (!error.isEmpty())
            QCOMPARE(*result->error, error.replace(QStringLiteral("<root>"), fixture.tree.root()));
    }

    // The sheet note, the button caption and both bulk texts say "uninstall with Flatpak" for a
    // Flatpak app and "move to Trash" for an AppImage.
    void textsSayUninstallForFlatpakApps()
    {
        Fixture fixture;
        const RealInstalledApp app = fixture.flatpak();
        fixture.homeFile(QStringLiteral("Applications/Tool-1.0.AppImage"));
        fixture.load();
        const RealInstalledApp tool = *fixture.appNamed(QStringLiteral("Tool"));
        QCOMPARE(AppManagerController::sheetNote(app),
                 QStringLiteral("The app will be uninstalled with Flatpak and the selected associated files moved to "
                                "Trash."));
        QCOMPARE(AppManagerController::sheetNote(tool),
                 QStringLiteral("The app and selected associated files will be moved to Trash."));
        QCOMPARE(AppManagerController::uninstallCaption(app),
                 QStringLiteral("Uninstalls the app with Flatpak and moves selected associated files to Trash"));
        // With both apps, the bulk footnote covers the two ways in one sentence.
        QVERIFY(
            AppManagerController::bulkFootnote({app, tool})
                .startsWith(QStringLiteral("Each app is moved to Trash (a Flatpak app is uninstalled with Flatpak)")));
        AppManagerController controller(fixture.service);
        fixture.service.toggleAllApps(false);
        // With both selected, the message counts one Flatpak app and one other app.
        QVERIFY(controller.bulkUninstallMessage().startsWith(
            QStringLiteral("This will uninstall 1 Flatpak apps with Flatpak and move 1 other apps and all associated "
                           "files to Trash")));
        // Toggling the AppImage's selection leaves only the Flatpak app, and the message changes
        // to the Flatpak-only wording.
        fixture.service.toggleAppSelection(tool.id);
        QVERIFY(controller.bulkUninstallMessage().startsWith(
            QStringLiteral("This will uninstall 1 apps with Flatpak and move their associated files to Trash")));
    }

    // Bulk run with a system app refused once and a bundle whose Trash move fails: both must end
    // up done through the prompt.
    void bulkRunTakesARefusedSystemAppToThePrompt()
    {
        Fixture fixture;
        // The system app's data folder is recorded in the fixture for the check at the end.
        fixture.flatpak(true);
        fixture.addApp(QStringLiteral("Bundle"), 10000);
        fixture.load();
        // Only the first flatpak call is refused; the one made under the prompt succeeds.
        fixture.answer(0, {}, 1);
        // Moving the bundle to the Trash fails, which sends it to the prompt as well.
        fixture.trash.setFailingPaths({fixture.appNamed(QStringLiteral("Bundle"))->path});
        fixture.service.toggleAllApps(false);
        AppManagerController controller(fixture.service);
        controller.uninstallSelectedApps();
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
        // Both go to the prompt: the bundle's move and the system app's uninstall, which then lets its data go.
        QCOMPARE(fixture.admin.calls().size(), 2);
        const UninstallResult result = *controller.uninstallResult();
        QVERIFY(result.success);
        // Both apps succeeded, so the name reads "2 apps" and one of them counts as a Flatpak
        // uninstall.
        QCOMPARE(result.appName, QStringLiteral("2 apps"));
        QCOMPARE(result.flatpakCount, 1);
        // The data folder is gone because the app was uninstalled under the prompt.
        QVERIFY(!FixtureTree::exists(fixture.dataFolder));
    }

    // A user-installation app whose flatpak fails is not sent to the prompt in a bulk run; only
    // the bundle is.
    void bulkRunRetriesNoFlatpakApp()
    {
        Fixture fixture;
        fixture.flatpak();
        fixture.addApp(QStringLiteral("Bundle"), 10000);
        fixture.load();
        // Every flatpak call fails. Refused is 0, so the fixed refusal text never replaces this
        // output.
        fixture.answer(1, "error: Not allowed\n");
        // The bundle's Trash move fails, so it is the one taken to the prompt.
        fixture.trash.setFailingPaths({fixture.appNamed(QStringLiteral("Bundle"))->path});
        fixture.service.toggleAllApps(false);
        AppManagerController controller(fixture.service);
        controller.uninstallSelectedApps();
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
        // Only the bundle goes to the administrator prompt (which moves it here).
        QCOMPARE(fixture.admin.calls().size(), 1);
        const UninstallResult result = *controller.uninstallResult();
        // One of the two apps is done, so the name reads "1 of 2 apps" and the run fails.
        QCOMPARE(result.appName, QStringLiteral("1 of 2 apps"));
        QVERIFY(!result.success);
        // The Flatpak app is still listed and its data is still there, since flatpak never
        // succeeded.
        QVERIFY(fixture.appNamed(QStringLiteral("Kestrel Paint")));
        QVERIFY(FixtureTree::exists(fixture.dataFolder));
    }
};

QUILLMERE_TEST(LinuxRemovalTest)
#include "tst_LinuxRemoval.moc"
