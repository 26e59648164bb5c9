#include "FlatpakFixture.h"
#include "RemovalFixture.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"

#include "apps/AppManagerController.h"
#include "apps/AppRemovalOutcomes.h"
#include "apps/BulkUninstall.h"
#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunTracker.h"
#include "platform/FileName.h"
#include "platform/FlatpakCommand.h"
#include "platform/JobPools.h"
#include "platform/ProcessExit.h"
#include "shell/QuillmereAppDelegate.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <optional>

// What a quit does to the App Manager's removals: each stops before its next app, administrator retry or
// ghost file, ends the item in progress whole, and records what it did; an end from inside a removal's own work
// records what it did so far. Last, the whole path with a real child process standing in for `flatpak`, and the
// signals a desktop ends a process with.
class RemovalQuitTest : public QObject
{
    Q_OBJECT

private:
    static constexpr const char *FlatpakIds[] = {"io.kestrel.Paint", "org.lumenapps.Reader", "dev.harborlight.Notes"};

    // Stands in for `flatpak uninstall ... -- app/ID/ARCH/BRANCH`: says it started, waits until the test lets it
    // go (or 20 s), then removes the app from the installation as Flatpak would and says it ended.
    static QByteArray slowFlatpak(const QString &installation, const QString &marks)
    {
        return QStringLiteral("#!/bin/sh\n"
                              "for arg; do ref=\"$arg\"; done\n"
                              "id=\"${ref#app/}\"; id=\"${id%%/*}\"\n"
                              "echo \"$id\" >> '%2/calls'\n"
                              ": > '%2/started'\n"
                              "i=0\n"
                              "while [ ! -e '%2/release' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                              "rm -rf '%1/app/'\"$id\" '%1/exports/share/applications/'\"$id\".desktop\n"
                              ": > '%2/ended'\n")
            .arg(installation, marks)
            .toUtf8();
    }

    // Original path → the name it has in the Trash, from the info files; an info file without its item is listed
    // in orphans.
    static QHash<QString, QString> trashed(const QString &trash, QStringList *orphans)
    {
        QHash<QString, QString> found;
        const QDir info(trash + QStringLiteral("/info"));
        for (const QString &name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
            const QString item = name.chopped(int(qstrlen(".trashinfo")));
            if (!FixtureTree::exists(trash + QStringLiteral("/files/") + item))
                orphans->append(name);
            for (const QByteArray &line : FixtureTree::contents(info.filePath(name)).split('\n')) {
                if (line.startsWith("Path="))
                    found.insert(FileName::decode(QByteArray::fromPercentEncoding(line.mid(5))), item);
            }
        }
        return found;
    }

private Q_SLOTS:
    void cleanup()
    {
        QuillmereAppDelegate::setExitFunction({});
        RunTracker::shared().resume();
    }

    void bulkUninstallStopsBeforeItsNextAppOrRetry_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QStringList>("stayed");
        QTest::addColumn<int>("recorded");
        QTest::newRow("before the second app") << false << 1 << QStringList{"Beta", "Gamma"} << 1;
        QTest::newRow("before the first app") << false << 0 << QStringList{"Alpha", "Beta", "Gamma"} << 0;
        QTest::newRow("before the administrator retries") << true << 3 << QStringList{"Alpha", "Beta", "Gamma"} << 3;
    }
    void bulkUninstallStopsBeforeItsNextAppOrRetry()
    {
        QFETCH(bool, refused);
        QFETCH(int, stopAt);
        QFETCH(QStringList, stayed);
        QFETCH(int, recorded);
        RemovalFixture fixture;
        for (const char *name : {"Alpha", "Beta", "Gamma"})
            fixture.addApp(QLatin1String(name), 10000, {1000});
        QVERIFY(fixture.load());
        QList<RealInstalledApp> apps = fixture.service.apps();
        std::sort(apps.begin(), apps.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
        if (refused)
            fixture.trash.setFailingPaths({apps.at(0).path, apps.at(1).path, apps.at(2).path});
        const qsizetype before = HistoryService::shared().entries().size();

        RunControl control;
        // The quit comes once stopAt apps have had their first attempt.
        RunControl::setStepHook([&control, stopAt] {
            if (control.done() >= stopAt)
                control.requestStop();
        });
        const BulkUninstall::Outcome outcome = BulkUninstall::run(apps, fixture.service.locations(), &control);
        RunControl::setStepHook({});

        QStringList onDisk;
        for (const RealInstalledApp &app : std::as_const(apps)) {
            if (FixtureTree::exists(app.path))
                onDisk.append(app.name);
        }
        QCOMPARE(onDisk, stayed);
        QVERIFY(fixture.admin.calls().isEmpty());
        QCOMPARE(outcome.left, stayed.size());
        QCOMPARE(outcome.uninstalled.size(), 3 - stayed.size());
        QVERIFY(!outcome.result.success);
        QCOMPARE(outcome.result.appName, QStringLiteral("%1 of 3 apps").arg(3 - stayed.size()));
        QCOMPARE(outcome.result.error, FileRun::stoppedDetail(stayed.size()));
        QCOMPARE(outcome.result.failedPath, fixture.root + u'/' + stayed.first() + QStringLiteral(".app"));
        QVERIFY(fixture.log.contains(QStringLiteral("Bulk uninstall stopped: %1 of 3 apps uninstalled. ")
                                         .arg(3 - stayed.size())
                                     + FileRun::stoppedDetail(stayed.size())));
        // The first attempts that ran, each recorded once, all at once.
        QTRY_COMPARE(HistoryService::shared().entries().size(), before + recorded);
        QTest::qWait(50);
        QCOMPARE(HistoryService::shared().entries().size(), before + recorded);
    }

    void ghostRemovalStopsBetweenFiles_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("after one file") << 1;
        QTest::newRow("before the first file") << 0;
    }
    void ghostRemovalStopsBetweenFiles()
    {
        QFETCH(int, stopAt);
        RemovalFixture fixture;
        QStringList files;
        for (const char *relative : {".cache/com.gone.aa", ".var/app/com.gone.aa", ".cache/com.gone.bb"})
            files.append(fixture.measuredFolder(fixture.probe, QLatin1String(relative), 4096));
        QVERIFY(fixture.scanGhosts());
        QCOMPARE(fixture.service.ghosts().size(), 2);
        const qsizetype before = HistoryService::shared().entries().size();

        RunControl control;
        RunControl::setStepHook([&control, stopAt] {
            if (control.done() >= stopAt)
                control.requestStop();
        });
        const AppRemoval::AssociatedRemoval removal =
            AppRemoval::removeAssociatedFiles(fixture.service.ghosts(), fixture.service.locations(), &control);
        RunControl::setStepHook({});

        QCOMPARE(removal.filesRemoved, stopAt);
        QCOMPARE(removal.goneFileIds.size(), stopAt);
        QCOMPARE(removal.left, 3 - stopAt);
        QCOMPARE(fixture.trash.requestedPaths().size(), stopAt);
        qsizetype inPlace = 0;
        for (const QString &file : std::as_const(files))
            inPlace += FixtureTree::exists(file) ? 1 : 0;
        QCOMPARE(inPlace, 3 - stopAt);
        const std::optional<UninstallResult> result = AppRemovalOutcomes::afterGhostGroups(2, removal);
        QVERIFY(result && !result->success);
        QCOMPARE(result->error, FileRun::stoppedDetail(3 - stopAt));
        QVERIFY(!result->offersReveal());
        if (stopAt == 0) {
            // A removal that tried nothing records nothing.
            QTest::qWait(50);
            QCOMPARE(HistoryService::shared().entries().size(), before);
            return;
        }
        QTRY_COMPARE(HistoryService::shared().entries().size(), before + 1);
        const HistoryEntry entry = HistoryService::shared().entries().first();
        // What it removed is named; it is no success, since two ticked files stayed.
        QVERIFY(!entry.success);
        const QString firstGhost = fixture.service.ghosts().first().inferredName;
        QCOMPARE(entry.title, QStringLiteral("Removed ghost files of ") + firstGhost);
        QCOMPARE(entry.paths.size(), 1);
        QCOMPARE(entry.detail, FileRun::stoppedDetail(2));
    }

    // The process ends from inside a removal's own work, as a library that the Trash move or the password prompt
    // calls would end it with exit(): the end records what the run moved so far, once, every item not done yet (the
    // one in progress among them) left as it was, and no success. A bulk uninstall's end records what its apps
    // gathered too.
    void anEndOnTheRunsOwnWorkerRecordsWhatItMovedSoFar_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::newRow("uninstall") << QStringLiteral("uninstall");
        QTest::newRow("administrator retry") << QStringLiteral("retry");
        QTest::newRow("bulk uninstall") << QStringLiteral("bulk");
        QTest::newRow("bulk uninstall, between two apps") << QStringLiteral("bulk between");
        QTest::newRow("bulk uninstall's administrator retries") << QStringLiteral("bulk retries");
        QTest::newRow("ghost files") << QStringLiteral("ghosts");
    }
    void anEndOnTheRunsOwnWorkerRecordsWhatItMovedSoFar()
    {
        QFETCH(QString, removal);
        RemovalFixture fixture;
        const auto ticked = [](const QList<AssociatedFile> &files) {
            QStringList paths;
            for (const AssociatedFile &file : files) {
                if (file.selected)
                    paths.append(file.path);
            }
            return paths;
        };
        // An entry as the comparison reads it; the history's write may reorder entries of one moment.
        const auto line = [](const QString &title, const QStringList &paths, const QString &detail, bool success) {
            return QStringList{title, paths.join(u','), detail, success ? QStringLiteral("success") : QString()}.join(
                QStringLiteral(" | "));
        };
        const QString stayed = QStringLiteral("Permission denied.");
        QStringList expected;
        // The move of this path ends the process; none: the first password prompt does, or the run's count of its
        // items (between them) when it reaches endAtStep.
        QString endAt;
        int endAtStep = 0;
        std::function<bool()> start;
        if (removal == QLatin1String("ghosts")) {
            for (const char *relative : {".cache/com.gone.aa", ".config/com.gone.aa", ".cache/com.gone.bb"})
                fixture.measuredFolder(fixture.probe, QLatin1String(relative), 4096);
            QVERIFY(fixture.scanGhosts());
            QStringList files;
            for (const GhostApp &ghost : fixture.service.removableGhosts())
                files.append(ticked(ghost.files));
            QCOMPARE(files.size(), 3);
            endAt = files.at(1);
            const QList<GhostApp> ghosts = fixture.service.ghosts();
            const GhostApp first = *std::find_if(ghosts.cbegin(), ghosts.cend(), [&files](const GhostApp &ghost) {
                return AppsFixture::paths(ghost.files).contains(files.first());
            });
            expected = {line(QStringLiteral("Removed ghost files of ") + first.inferredName, {files.first()},
                             FileRun::stoppedDetail(2), false)};
            start = [&fixture] { return fixture.service.startGhostGroupRemoval(); };
        } else {
            for (const char *name : {"Alpha", "Beta", "Gamma"})
                fixture.addApp(QLatin1String(name), 10000, {1000, 2000, 3000});
            QVERIFY(fixture.load());
            const QList<RealInstalledApp> order = fixture.service.apps();
            const RealInstalledApp app = order.first();
            const QStringList files = ticked(app.associatedFiles);
            QVERIFY(files.size() >= 2);
            const QString failed = QStringLiteral("Uninstall failed: ");
            if (removal == QLatin1String("uninstall")) {
                endAt = files.at(1);
                expected = {line(failed + app.name, {app.path, files.first()}, FileRun::stoppedDetail(files.size() - 1),
                                 false)};
                start = [&fixture, app] { return fixture.service.startUninstall(app, app.associatedFiles); };
            } else if (removal == QLatin1String("retry")) {
                // The first attempt, refused, recorded its own entry; the password prompt ends the retry.
                fixture.trash.setFailingPaths({app.path});
                expected = {line(failed + app.name, QStringList{app.path} + files, stayed, false),
                            line(failed + app.name, {app.path}, FileRun::stoppedDetail(1), false)};
                start = [&fixture, app] { return fixture.service.startUninstall(app, app.associatedFiles); };
            } else if (removal == QLatin1String("bulk")) {
                // The first app ends whole; the second is in progress, its bundle moved, its first file moving.
                const QStringList second = ticked(order.at(1).associatedFiles);
                endAt = second.first();
                expected = {
                    line(QStringLiteral("Uninstalled ") + app.name, QStringList{app.path} + files, {}, true),
                    line(failed + order.at(1).name, {order.at(1).path}, FileRun::stoppedDetail(second.size()), false)};
                start = [&fixture] { return fixture.service.startBulkUninstall(); };
            } else if (removal == QLatin1String("bulk between")) {
                // Counted before each app: the third count comes once two apps have ended whole.
                endAtStep = 3;
                for (const RealInstalledApp &each : order.mid(0, 2))
                    expected.append(line(QStringLiteral("Uninstalled ") + each.name,
                                         QStringList{each.path} + ticked(each.associatedFiles), {}, true));
                start = [&fixture] { return fixture.service.startBulkUninstall(); };
            } else {
                // Every bundle is refused: the first attempts are gathered, then the first retry's prompt ends it.
                fixture.trash.setFailingPaths({order.at(0).path, order.at(1).path, order.at(2).path});
                expected = {line(failed + app.name, {app.path}, FileRun::stoppedDetail(1), false)};
                for (const RealInstalledApp &each : order)
                    expected.append(
                        line(failed + each.name, QStringList{each.path} + ticked(each.associatedFiles), stayed, false));
                start = [&fixture] { return fixture.service.startBulkUninstall(); };
            }
            fixture.service.toggleAllApps(false);
        }

        // The program's own end, whose last step (the process's exit) comes back here: what the history holds then,
        // in its file and beside it, is what the next start shows.
        QuillmereAppDelegate delegate;
        const QString folder = QFileInfo(HistoryService::shared().filePath()).path();
        const auto keepHistory = [folder](const QString &copy) {
            const QDir history(folder);
            for (const QString &name : history.entryList({QStringLiteral("history.json*")}, QDir::Files)) {
                if (!name.endsWith(QLatin1String(".lock")))
                    QFile::copy(history.filePath(name), copy + u'/' + name);
            }
        };
        const auto idsIn = [](const QString &copy) {
            QSet<QUuid> ids;
            for (const HistoryEntry &entry : HistoryService(copy).entries())
                ids.insert(entry.id);
            return ids;
        };
        QVERIFY(QTest::qWaitFor([] { return HistoryService::shared().isSettled(); }, 5000));
        const QString before = fixture.tree.folder(QStringLiteral("history before"));
        keepHistory(before);
        const QSet<QUuid> earlier = idsIn(before);
        const QString atTheEnd = fixture.tree.folder(QStringLiteral("history at the end"));
        std::atomic<int> exits{0};
        QuillmereAppDelegate::setExitFunction([&](int) {
            keepHistory(atTheEnd);
            ++exits;
        });
        std::atomic<bool> ended{false};
        const auto endHere = [&] {
            if (!ended.exchange(true))
                ProcessExit::exit(1);
        };
        fixture.trash.setBeforeMove([&](const QString &path) {
            if (path == endAt)
                endHere();
        });
        fixture.admin.setBeforeCall([&](const QStringList &) {
            if (endAt.isEmpty() && endAtStep == 0)
                endHere();
        });
        std::atomic<int> steps{0};
        if (endAtStep > 0)
            RunControl::setStepHook([&] {
                if (++steps == endAtStep)
                    endHere();
            });
        QVERIFY(start());
        QVERIFY(QTest::qWaitFor([&] { return ended && !fixture.service.isRemoving(); }, 10000));
        RunControl::setStepHook({});
        fixture.trash.setBeforeMove({});
        fixture.admin.setBeforeCall({});

        QCOMPARE(exits.load(), 1);
        QStringList recorded;
        for (const HistoryEntry &entry : HistoryService(atTheEnd).entries()) {
            if (!earlier.contains(entry.id))
                recorded.append(line(entry.title, entry.paths, entry.detail.value_or(QString()), entry.success));
        }
        recorded.sort();
        expected.sort();
        QCOMPARE(recorded, expected);
    }

    // A quit during the first attempt of an uninstall whose bundle is refused: the password prompt never comes.
    void aStopKeepsTheAdministratorRetryFromStarting()
    {
        RemovalFixture fixture;
        fixture.addApp(QStringLiteral("Locked"), 10000, {1000});
        QVERIFY(fixture.load());
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Locked"));
        fixture.trash.setFailingPaths({app.path});
        std::atomic<bool> reached{false};
        std::atomic<bool> hold{true};
        fixture.trash.setBeforeMove([&](const QString &) {
            reached = true;
            while (hold.load())
                QThread::msleep(2);
        });
        AppManagerController controller(fixture.service);
        controller.selectApp(app.id);
        controller.openUninstallSheet();
        controller.uninstall();
        QTRY_VERIFY(reached.load());
        RunTracker::shared().stopAll();
        hold = false;
        QVERIFY(QTest::qWaitFor([&] { return !fixture.service.isRemoving(); }, 5000));

        QVERIFY(fixture.admin.calls().isEmpty());
        QVERIFY(FixtureTree::exists(app.path));
        QVERIFY(!controller.showConfirmation());
        const UninstallResult result = *controller.uninstallResult();
        QCOMPARE(result.error, FileRun::stoppedDetail(1));
        QCOMPARE(result.removedCount, 1);
        QVERIFY(result.offersRetry());
        QVERIFY(fixture.log.contains(QStringLiteral("Uninstall Locked stopped before the administrator retry")));
    }

    // SIGTERM; SIGHUP from a closed terminal; a logout's SIGTERM and then SIGHUP.
    void aSignalDuringABulkUninstallEndsTheFlatpakInProgressAndRecordsIt_data()
    {
        QTest::addColumn<QList<int>>("signalNumbers");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM};
        QTest::newRow("SIGHUP") << QList<int>{SIGHUP};
        QTest::newRow("SIGTERM then SIGHUP") << QList<int>{SIGTERM, SIGHUP};
    }
    void aSignalDuringABulkUninstallEndsTheFlatpakInProgressAndRecordsIt()
    {
        QFETCH(QList<int>, signalNumbers);
        AppsFixture fixture;
        FakeRunningApplications running;
        MemoryLogSink log;
        ScopedEnvironment environment;
        const QString home = fixture.home;
        const QString installation = home + QStringLiteral("/.local/share/flatpak");
        const QString marks = fixture.tree.folder(QStringLiteral("marks"));
        // Every app has data the uninstall takes along.
        QStringList dataOf[4];
        for (int i = 0; i < 3; ++i) {
            const QString id = QLatin1String(FlatpakIds[i]);
            FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"),
                                   {id, QStringLiteral("App %1").arg(i), QStringLiteral("1.0")});
            dataOf[i] = QStringList{fixture.homeFolder(QStringLiteral(".var/app/") + id),
                                    fixture.homeFolder(QStringLiteral(".cache/") + id)};
        }
        fixture.homeFile(QStringLiteral("Applications/Tally-1.0.AppImage"), 4096);
        dataOf[3] = QStringList{fixture.homeFolder(QStringLiteral(".config/Tally"))};
        const QString flatpak = fixture.tree.file(QStringLiteral("bin/flatpak"), slowFlatpak(installation, marks));
        QFile::setPermissions(flatpak, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.set(FlatpakCommand::ProgramVariable, FileName::encode(flatpak));
        // The real Trash, in the fixture's home.
        environment.set("XDG_DATA_HOME", FileName::encode(home + QStringLiteral("/.local/share")));
        const QString trash = home + QStringLiteral("/.local/share/Trash");

        AppService &service = AppService::shared();
        const AppLocations saved = service.locations();
        service.setLocations(fixture.service.locations());
        service.loadInstalledApps();
        QVERIFY(QTest::qWaitFor([&] { return !service.isLoading(); }, 10000));
        QCOMPARE(service.apps().size(), 4);
        service.toggleAllApps(false);
        for (const RealInstalledApp &app : service.apps()) {
            for (const AssociatedFile &file : app.associatedFiles) {
                if (!file.selected)
                    service.toggleAssociatedFile(app.id, file.id);
            }
        }
        // The run's order: the apps up to the first Flatpak app end before the quit, the ones after it are never
        // touched.
        const QList<RealInstalledApp> order = service.apps();
        qsizetype first = 0;
        while (!order.at(first).isFlatpak())
            ++first;
        const auto dataFor = [&](const RealInstalledApp &app) {
            for (int i = 0; i < 3; ++i) {
                if (app.bundleID == QLatin1String(FlatpakIds[i]))
                    return dataOf[i];
            }
            return dataOf[3];
        };

        int exits = 0;
        bool childEndedFirst = false;
        QuillmereAppDelegate::setExitFunction([&](int) {
            ++exits;
            childEndedFirst = FixtureTree::exists(marks + QStringLiteral("/ended"));
        });
        QuillmereAppDelegate delegate;
        delegate.applicationWillFinishLaunching();
        const qsizetype historyBefore = HistoryService::shared().entries().size();
        {
            AppManagerController controller(service);
            controller.uninstallSelectedApps();
        }
        QVERIFY(service.isRemoving());
        QVERIFY(QTest::qWaitFor([&] { return FixtureTree::exists(marks + QStringLiteral("/started")); }, 10000));

        for (const int signalNumber : signalNumbers)
            ::raise(signalNumber);
        QTRY_VERIFY(delegate.isFinishing());
        // The quit waits for the child, which is still running.
        QTest::qWait(300);
        QCOMPARE(exits, 0);
        QVERIFY(service.isRemoving());
        QVERIFY(!FixtureTree::exists(marks + QStringLiteral("/ended")));

        fixture.tree.file(QStringLiteral("marks/release"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(exits, 1, 15000);
        QVERIFY(childEndedFirst);
        QVERIFY(!service.isRemoving());
        qApp->removeEventFilter(&delegate);

        // One `flatpak uninstall`, of the first Flatpak app: every app up to it is gone, the rest untouched.
        QCOMPARE(FixtureTree::contents(marks + QStringLiteral("/calls")), order.at(first).bundleID.toUtf8() + '\n');
        QStringList orphans;
        const QHash<QString, QString> inTrash = trashed(trash, &orphans);
        QCOMPARE(orphans, QStringList());
        QStringList recorded;
        for (qsizetype i = 0; i < order.size(); ++i) {
            const RealInstalledApp &app = order.at(i);
            const bool done = i <= first;
            QVERIFY2(FixtureTree::exists(app.path) != done, qPrintable(app.path));
            // An AppImage goes to the Trash; a Flatpak app is uninstalled.
            QCOMPARE(inTrash.contains(app.path), done && !app.isFlatpak());
            for (const QString &path : dataFor(app)) {
                QCOMPARE(FixtureTree::exists(path), !done);
                QCOMPARE(inTrash.contains(path), done);
                if (done)
                    QVERIFY(FixtureTree::exists(trash + QStringLiteral("/files/") + inTrash.value(path)
                                                + QStringLiteral("/data")));
            }
            if (done)
                recorded.append(QStringLiteral("Uninstalled ") + app.name);
        }

        // One history entry per app done, and the log says where the run stopped.
        QCoreApplication::processEvents();
        const QList<HistoryEntry> entries = HistoryService::shared().entries();
        QStringList titles;
        for (qsizetype i = 0; i < entries.size() - historyBefore; ++i)
            titles.append(entries.at(i).title);
        titles.sort();
        recorded.sort();
        QCOMPARE(titles, recorded);
        QVERIFY(log.contains(QStringLiteral("Bulk uninstall stopped: %1 of 4 apps uninstalled. ").arg(first + 1)
                             + FileRun::stoppedDetail(3 - first)));
        const std::optional<UninstallResult> result = service.removalResult();
        QVERIFY(result && !result->success);
        QCOMPARE(result->appName, QStringLiteral("%1 of 4 apps").arg(first + 1));

        service.clearResult();
        JobPools::blocking().waitForDone(10000);
        QCoreApplication::processEvents();
        service.setLocations(saved);
    }
};

QUILLMERE_TEST(RemovalQuitTest)
#include "tst_RemovalQuit.moc"
