#include "AppImageFixture.h"
#include "FakeProcessRunner.h"
#include "FlatpakFixture.h"
#include "RemovalFixture.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"

#include "apps/AppManagerController.h"
#include "platform/FlatpakCommand.h"

// The uninstall of one app among many, installed as people install them and keeping their data under their real
// ids: its own data and its autostart entry are ticked and go with it, however like another app's its id looks, and
// nothing of another app's is ticked.
class AppOwnDataTest : public QObject
{
    Q_OBJECT

private:
    static constexpr char FakeFlatpak[] = "/opt/test/flatpak";

    struct AppImage {
        const char *file;
        const char *id;
        const char *name;
        const char *program;
    };
    static constexpr AppImage AppImages[] = {
        {"Spotube-3.8.0-x86_64.AppImage", "com.github.KRTirtho.Spotube", "Spotube", "spotube"},
        {"Hoppscotch_linux_x64.AppImage", "io.hoppscotch.desktop", "Hoppscotch", "hoppscotch"},
        {"yaak_2024.12.0_amd64.AppImage", "app.yaak.desktop", "Yaak", "yaak"},
        {"pot_3.0.6_amd64.AppImage", "com.pot-app.desktop", "pot", "pot"}};
    static constexpr const char *Flatpaks[][2] = {{"com.github.johnfactotum.Foliate", "Foliate"},
                                                  {"com.github.rafostar.Clapper", "Clapper"},
                                                  {"com.github.tchx84.Flatseal", "Flatseal"},
                                                  {"io.github.flattool.Warehouse", "Warehouse"}};

    // Every app's data as it keeps it, by the app's name; paths relative to home, a folder each.
    static QHash<QString, QStringList> dataOfEachApp()
    {
        QHash<QString, QStringList> data;
        for (const AppImage &app : AppImages) {
            const QString id = QLatin1String(app.id);
            for (const char *folder : {".config/", ".local/share/", ".cache/"})
                data[QLatin1String(app.name)].append(QLatin1String(folder) + id);
        }
        for (const auto &[id, name] : Flatpaks)
            data[QLatin1String(name)].append(QStringLiteral(".var/app/") + QLatin1String(id));
        // What their packages left before the Flatpak apps replaced them.
        data[QStringLiteral("Foliate")].append(QStringLiteral(".local/share/com.github.johnfactotum.Foliate"));
        data[QStringLiteral("Clapper")].append(QStringLiteral(".cache/com.github.rafostar.Clapper"));
        data[QStringLiteral("Element")] = {QStringLiteral(".config/Element")};
        data[QStringLiteral("Text Editor")] = {QStringLiteral(".local/share/org.gnome.TextEditor")};
        return data;
    }

    // The home: the AppImages in ~/Applications, the Flatpak apps, packages whose names and ids hold the words
    // other apps' ids are made of ("desktop", "github"), everybody's data, and an autostart entry per app.
    static bool build(RemovalFixture &fixture, QHash<QString, QString> &autostart)
    {
        AppLocations locations = AppLocations::underHome(fixture.home, fixture.root);
        locations.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        fixture.service.setLocations(locations);
        const auto entry = [&fixture](const QString &relative, const QString &name, const QString &exec) {
            fixture.tree.file(
                relative,
                QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(name, exec).toUtf8());
        };
        const QString autostartFolder = QStringLiteral("home/.config/autostart/");
        for (const AppImage &app : AppImages) {
            const QString path = fixture.home + QStringLiteral("/Applications/") + QLatin1String(app.file);
            if (!AppImageFixture::make(
                    path,
                    AppImageFixture::app(QLatin1String(app.id), QLatin1String(app.name), QLatin1String(app.program))))
                return false;
            autostart[QLatin1String(app.name)] = QLatin1String(app.program) + QStringLiteral(".desktop");
            entry(autostartFolder + autostart.value(QLatin1String(app.name)), QLatin1String(app.name),
                  path + QStringLiteral(" --minimized"));
        }
        for (const auto &[id, name] : Flatpaks) {
            FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"),
                                   {QLatin1String(id), QLatin1String(name), QStringLiteral("1")});
        }
        // A Flatpak app's own autostart entry, as the portal writes it: named by its id, run through flatpak.
        autostart[QStringLiteral("Foliate")] = QStringLiteral("com.github.johnfactotum.Foliate.desktop");
        entry(autostartFolder + autostart.value(QStringLiteral("Foliate")), QStringLiteral("Foliate"),
              QStringLiteral("/usr/bin/flatpak run --command=foliate com.github.johnfactotum.Foliate --background"));
        autostart[QStringLiteral("Clapper")] = QStringLiteral("clapper.desktop");
        entry(autostartFolder + autostart.value(QStringLiteral("Clapper")), QStringLiteral("Clapper"),
              QStringLiteral("flatpak run com.github.rafostar.Clapper"));
        entry(autostartFolder + QStringLiteral("element-desktop.desktop"), QStringLiteral("Element"),
              QStringLiteral("/opt/Element/element-desktop --hidden"));
        entry(QStringLiteral("usr/share/applications/element-desktop.desktop"), QStringLiteral("Element"),
              QStringLiteral("/opt/Element/element-desktop %U"));
        entry(QStringLiteral("usr/share/applications/xdg-desktop-portal-gtk.desktop"), QStringLiteral("Portal"),
              QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk"));
        entry(QStringLiteral("usr/share/applications/org.gnome.TextEditor.desktop"), QStringLiteral("Text Editor"),
              QStringLiteral("gnome-text-editor %U"));
        const QHash<QString, QStringList> data = dataOfEachApp();
        for (const QStringList &folders : data) {
            for (const QString &folder : folders)
                fixture.probe.setSize(fixture.homeFolder(folder, 4096), 4096);
        }
        return true;
    }

private Q_SLOTS:
    void anAppsOwnDataGoesWithIt_data()
    {
        QTest::addColumn<QString>("app");
        for (const char *app : {"Spotube", "Hoppscotch", "Yaak", "pot", "Foliate", "Clapper"})
            QTest::newRow(app) << QString::fromLatin1(app);
    }
    void anAppsOwnDataGoesWithIt()
    {
        QFETCH(QString, app);
        if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        RemovalFixture fixture;
        FakeProcessRunner runner;
        runner.setHandler([](const FakeProcessRunner::Call &) { return FakeProcessRunner::output({}); });
        ScopedEnvironment environment;
        environment.set(FlatpakCommand::ProgramVariable, QByteArray(FakeFlatpak));
        fixture.probe.setHandler([](const QString &) { return qint64(4096); });
        QHash<QString, QString> autostart;
        QVERIFY(build(fixture, autostart));
        QVERIFY(fixture.load());
        const std::optional<RealInstalledApp> chosen = fixture.appNamed(app);
        QVERIFY(chosen);

        QStringList own;
        for (const QString &folder : dataOfEachApp().value(app))
            own.append(fixture.home + u'/' + folder);
        own.append(fixture.home + QStringLiteral("/.config/autostart/") + autostart.value(app));
        own.sort();
        QStringList ticked;
        for (const AssociatedFile &file : chosen->associatedFiles) {
            if (file.selected)
                ticked.append(file.path);
            // Anything else offered is unticked and says why.
            else
                QVERIFY2(file.looksInstalled || !own.contains(file.path), qPrintable(file.path));
        }
        ticked.sort();
        QCOMPARE(ticked, own);

        AppManagerController controller(fixture.service);
        const std::optional<UninstallResult> result = fixture.uninstallThroughSheet(controller, *chosen);
        QVERIFY(result && result->success);
        QStringList moved = fixture.trash.requestedPaths();
        moved.removeOne(chosen->path);
        moved.sort();
        QCOMPARE(moved, own);
        // Every other app's data and autostart entry stays.
        const QHash<QString, QStringList> data = dataOfEachApp();
        for (auto each = data.cbegin(); each != data.cend(); ++each) {
            for (const QString &folder : each.value()) {
                if (each.key() != app)
                    QVERIFY2(FixtureTree::exists(fixture.home + u'/' + folder), qPrintable(folder));
            }
        }
        QVERIFY(FixtureTree::exists(fixture.home + QStringLiteral("/.config/autostart/element-desktop.desktop")));
    }

    // An AppImage known by its launcher alone, wherever the desktop shows that launcher: the launcher names it, and
    // its data named after it is its own, never "like another app". Only a launcher of the user's is among its
    // files (ticked, so none is left starting a file in the Trash); the system's are not the App Manager's to move.
    void everyLauncherOfAnAppIsItsOwn_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<bool>("offered");
        QTest::newRow("on the desktop") << "home/Desktop/pcsx2.desktop" << true;
        QTest::newRow("in the user's applications folder") << "home/.local/share/applications/pcsx2.desktop" << true;
        QTest::newRow("in the user's autostart folder") << "home/.config/autostart/pcsx2.desktop" << true;
        QTest::newRow("in the system's applications folder") << "usr/share/applications/pcsx2.desktop" << false;
    }
    void everyLauncherOfAnAppIsItsOwn()
    {
        QFETCH(QString, launcher);
        QFETCH(bool, offered);
        RemovalFixture fixture;
        fixture.probe.setHandler([](const QString &) { return qint64(4096); });
        AppLocations locations = AppLocations::underHome(fixture.home, fixture.root);
        locations.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        fixture.service.setLocations(locations);
        // An image nothing can be read from: only its launcher says what it is.
        const QString image = fixture.home + QStringLiteral("/Games/pcsx2-v2.0.2-linux-appimage-x64-Qt.AppImage");
        QVERIFY(AppImageFixture::makeTypeOne(image));
        const QString entry =
            fixture.tree.file(launcher, "[Desktop Entry]\nType=Application\nName=PCSX2\nExec=" + image.toUtf8() + '\n');
        const QString settings = fixture.homeFolder(QStringLiteral(".config/PCSX2"), 4096);
        QVERIFY(fixture.load());

        const std::optional<RealInstalledApp> app = fixture.appNamed(QStringLiteral("PCSX2"));
        QVERIFY(app);
        QCOMPARE(app->path, image);
        QHash<QString, AssociatedFile> files;
        for (const AssociatedFile &file : app->associatedFiles)
            files.insert(file.path, file);
        QCOMPARE(files.contains(entry), offered);
        if (offered)
            QVERIFY(files.value(entry).selected);
        QVERIFY(files.contains(settings));
        QVERIFY(!files.value(settings).looksInstalled);
    }
};

QUILLMERE_TEST(AppOwnDataTest)
#include "tst_AppOwnData.moc"
