/*
 * Tests the Linux inventory of Flatpak apps and AppImages, and which leftover files and folders it
 * offers with each app. Each test builds a small tree of installations, launchers, icons and home
 * folders through AppsFixture, and often sets the sizes the inventory will see through a
 * FakeSizeProbe. Then it calls fixture.load() and checks the apps in fixture.service.apps(). Any
 * change of locations must go through setLocations before load(), and every file must exist before
 * load() runs. The rows helper turns an app's associated files into "category:path:ticked"
 * strings, so one comparison checks their order, category and selection together.
 */
#include "AppImageFixture.h"
#include "AppsFixture.h"
#include "FakeSizeProbe.h"
#include "FlatpakFixture.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/ProcessRunner.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The inventory of Flatpak apps and AppImages over hand-made installations and home folders.
class LinuxInventoryTest : public QObject
{
    Q_OBJECT

private:
    // Sets both the access and modification times of path to the whole second of when. Symlinks
    // are not followed. A failing QVERIFY here returns only from this helper, so the calling test
    // goes on but is marked failed.
    static void setModified(const QString &path, const QDateTime &when)
    {
        // The first entry is the access time and the second the modification time. Zero
        // nanoseconds keeps the stamp equal to a whole-second QDateTime, so the exact comparison
        // of lastUsed can match.
        const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        // The path is passed as the bytes FileName::encode gives. AT_FDCWD has no effect because
        // every path here is absolute.
        QVERIFY(::utimensat(AT_FDCWD, FileName::encode(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
    }

    // Builds one string per associated file in the app's own list order, for example
    // "Cache:/home/x/.cache/io.kestrel.Paint:ticked". The expected lists therefore also pin the
    // order in which the inventory offers items.
    static QStringList rows(const RealInstalledApp &app)
    {
        QStringList listed;
        for (const AssociatedFile &file : app.associatedFiles)
            listed.append(QStringLiteral("%1:%2:%3").arg(file.category, file.path, file.selected ? "ticked" : "unticked"));
        return listed;
    }

private Q_SLOTS:
    // Finds one app in each Flatpak installation: the user one under home/.local/share/flatpak,
    // and a system one moved into the tree through locations.systemFlatpak. Each app takes its
    // size, icon, categories and last use from its own deployment and ~/.var/app folder.
    void flatpakAppsOfBothInstallations()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        AppLocations locations = fixture.service.locations();
        locations.systemFlatpak = fixture.tree.path(QStringLiteral("system"));
        fixture.service.setLocations(locations);
        FlatpakApp paint{QStringLiteral("io.kestrel.Paint"), QStringLiteral("Kestrel Paint"), QStringLiteral("3.2.1")};
        paint.categories = QStringLiteral("Graphics;2DGraphics;");
        const QString userDeployment = FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"), paint);
        const QString systemDeployment = FlatpakFixture::deploy(
            fixture.tree, QStringLiteral("system"),
            {QStringLiteral("org.lumenapps.Reader"), QStringLiteral("Lumen Reader"), QStringLiteral("1.8")});
        // App sizes come from the probe, not from what is on disk, so the user app must report
        // exactly 900000.
        probe.setSize(userDeployment, 900000);
        probe.setSize(systemDeployment, 350000);
        const QString container = fixture.measuredFolder(probe, QStringLiteral(".var/app/io.kestrel.Paint"), 90112);
        const QString cache = fixture.measuredFolder(probe, QStringLiteral(".cache/io.kestrel.Paint"), 4096);
        const QDateTime used(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        setModified(container, used.addDays(-3));
        setModified(container + QStringLiteral("/data"), used);

        QVERIFY(fixture.load());
        QCOMPARE(fixture.service.apps().size(), 2);
        const RealInstalledApp app = *fixture.appNamed(QStringLiteral("Kestrel Paint"));
        QCOMPARE(app.kind, RealInstalledApp::Kind::Flatpak);
        // An app deployed in the home installation is never marked as a system installation.
        QVERIFY(!app.systemInstallation);
        QCOMPARE(app.bundleID, QStringLiteral("io.kestrel.Paint"));
        QCOMPARE(app.version, QStringLiteral("3.2.1"));
        QCOMPARE(app.categories, (QStringList{"Graphics", "2DGraphics"}));
        QCOMPARE(app.path, userDeployment);
        QCOMPARE(app.folder(), userDeployment);
        QCOMPARE(app.size, 900000);
        QCOMPARE(app.icon.size(), QSize(64, 64));
        QVERIFY(app.lastUsed);
        QCOMPARE(*app.lastUsed, used);
        QCOMPARE(app.containerSize, 90112);
        QCOMPARE(app.cacheSize, 4096);
        // Both the container and the cache are offered ticked, container first.
        QCOMPARE(rows(app), (QStringList{"Container:" + container + ":ticked", "Cache:" + cache + ":ticked"}));

        const RealInstalledApp reader = *fixture.appNamed(QStringLiteral("Lumen Reader"));
        // The reader was deployed under locations.systemFlatpak, so it must be flagged as a system
        // installation.
        QVERIFY(reader.systemInstallation);
        QCOMPARE(reader.version, QStringLiteral("1.8"));
        // Never run: no data folder, no last use.
        QVERIFY(!reader.lastUsed);
        // Kestrel Paint comes first in the list. These two apps are both first by name and first
        // by installation, so this line cannot tell which order the list follows.
        QCOMPARE(fixture.service.apps().first().bundleID, QStringLiteral("io.kestrel.Paint"));
    }

    // Each row feeds a broken or partial desktop entry or metainfo file to one Flatpak app with no
    // name or version of its own. When the entry has no usable Name= in a [Desktop Entry] group,
    // the name falls back to the app id. When no release can be read, the version falls back to an
    // em dash.
    void flatpakMetadataFallsBack_data()
    {
        QTest::addColumn<QByteArray>("desktopEntry");
        QTest::addColumn<QByteArray>("metainfo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        const QByteArray goodEntry("[Desktop Entry]\nName=Good Name\nIcon=org.v.App\n");
        const QByteArray goodInfo("<component><releases><release version=\"2.0\"/></releases></component>");
        QTest::newRow("entry without Name") << QByteArray("[Desktop Entry]\nIcon=org.v.App\n") << goodInfo << "org.v.App"
                                            << "2.0";
        // Name= outside any group is ignored, so the id is used even though a Name= line is
        // present.
        QTest::newRow("entry without group") << QByteArray("Name=Loose\n") << goodInfo << "org.v.App" << "2.0";
        QTest::newRow("broken metainfo") << goodEntry << QByteArray("<component><releases>") << "Good Name"
                                         << "\u2014";
        QTest::newRow("metainfo without releases") << goodEntry << QByteArray("<component/>") << "Good Name" << "\u2014";
    }
    void flatpakMetadataFallsBack()
    {
        QFETCH(QByteArray, desktopEntry);
        QFETCH(QByteArray, metainfo);
        QFETCH(QString, name);
        QFETCH(QString, version);
        FakeSizeProbe probe;
        AppsFixture fixture;
        // The name and version are left empty so that only the desktop entry and metainfo of the
        // current row can supply them.
        FlatpakApp app{QStringLiteral("org.v.App"), QString(), QString()};
        app.desktopEntry = desktopEntry;
        app.metainfo = metainfo;
        app.icon = false;
        FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"), app);
        QVERIFY(fixture.load());
        QCOMPARE(fixture.service.apps().size(), 1);
        const RealInstalledApp found = fixture.service.apps().first();
        QCOMPARE(found.name, name);
        QCOMPARE(found.version, version);
        QVERIFY(found.icon.isNull());
    }

    // An AppImage with a launcher takes its name, categories and id from the launcher. The id is
    // the launcher's file name without .desktop. The version comes from the image's file name, so
    // "Foo Bar-2.1-x86_64.AppImage" gives 2.1.
    void appImageWithItsLauncher()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString file = fixture.homeFile(QStringLiteral("Applications/Foo Bar-2.1-x86_64.AppImage"), 5000);
        probe.setSize(file, 8192);
        // Exec= quotes the path and adds %U, yet the launcher must still be tied to this file.
        const QString entry = fixture.tree.file(
            QStringLiteral("home/.local/share/applications/appimagekit_ab12-FooBar.desktop"),
            QStringLiteral("[Desktop Entry]\nName=Foo Bar Studio\nExec=\"%1\" %U\nIcon=appimagekit_ab12_foobar\n"
                           "Categories=AudioVideo;\n")
                .arg(file)
                .toUtf8());
        probe.setSize(entry, 4096);
        const QString icon = fixture.tree.file(
            QStringLiteral("home/.local/share/icons/hicolor/128x128/apps/appimagekit_ab12_foobar.png"),
            FlatpakFixture::png(128));
        probe.setSize(icon, 4096);
        const QString byName = fixture.measuredFolder(probe, QStringLiteral(".config/Foo Bar Studio"), 4096);

        QVERIFY(fixture.load());
        QCOMPARE(fixture.service.apps().size(), 1);
        const RealInstalledApp app = fixture.service.apps().first();
        QCOMPARE(app.kind, RealInstalledApp::Kind::AppImage);
        QCOMPARE(app.name, QStringLiteral("Foo Bar Studio"));
        QCOMPARE(app.version, QStringLiteral("2.1"));
        QCOMPARE(app.bundleID, QStringLiteral("appimagekit_ab12-FooBar"));
        QCOMPARE(app.categories, QStringList{"AudioVideo"});
        QCOMPARE(app.path, file);
        QCOMPARE(app.folder(), fixture.home + QStringLiteral("/Applications"));
        QCOMPARE(app.size, 8192);
        QCOMPARE(app.icon.size(), QSize(128, 128));
        // Found only by the name: offered, unticked, and not counted as the app's.
        QCOMPARE(rows(app), (QStringList{"Other:" + entry + ":ticked", "Other:" + icon + ":ticked",
                                         "Preferences:" + byName + ":unticked"}));
        QCOMPARE(app.preferencesSize, 0);
    }

    // The launcher's Icon= names a path or an icon name; only a regular image file of the user's own icon
    // folder, named after the icon, is the app's to offer. ICONS stands for ~/.local/share/icons.
    void appImageIconRowIsOnlyItsOwnImageFile_data()
    {
        // row is the expected icon path, or empty when no icon row should appear.
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("row");
        QTest::newRow("absolute path to a folder") << "ICONS/hicolor" << "";
        // A link that leads to a real image is still refused when Icon= names the link itself.
        QTest::newRow("absolute path to a link to an image") << "ICONS/foobar-link.png" << "";
        QTest::newRow("absolute path to a regular image") << "ICONS/hicolor/128x128/apps/foobar.png"
                                                          << "ICONS/hicolor/128x128/apps/foobar.png";
        QTest::newRow("absolute path to a file that is no image") << "ICONS/notes.txt" << "";
        // linked-theme is a link to hicolor, so this path reaches the real foobar.png, but only
        // through a linked folder.
        QTest::newRow("absolute path through a linked folder") << "ICONS/linked-theme/128x128/apps/foobar.png" << "";
        QTest::newRow("absolute path outside the icon folder") << "HOME/Pictures/foobar.png" << "";
        // A bare name is looked up in the user's icon theme and resolves to
        // hicolor/128x128/apps/foobar.png.
        QTest::newRow("name in the user's icon theme") << "foobar" << "ICONS/hicolor/128x128/apps/foobar.png";
        // The only file with this name is the symlink in 64x64/apps, so the lookup offers nothing.
        QTest::newRow("name found only as a link") << "linked" << "";
    }
    void appImageIconRowIsOnlyItsOwnImageFile()
    {
        QFETCH(QString, icon);
        QFETCH(QString, row);
        FakeSizeProbe probe;
        // Every path measures 4096, so no item can be left out for lack of a size.
        probe.setHandler([](const QString &) { return qint64(4096); });
        AppsFixture fixture;
        const QString icons = fixture.home + QStringLiteral("/.local/share/icons");
        // Turns the ICONS and HOME placeholders into real paths, both for the Icon= value written
        // to the launcher and for the expected row.
        const auto expand = [&](QString text) {
            return text.replace(QLatin1String("ICONS"), icons).replace(QLatin1String("HOME"), fixture.home);
        };
        const QString apps = QStringLiteral("home/.local/share/icons/hicolor/128x128/apps/");
        // other.png is red so that it differs from foobar.png. The links below all lead to it,
        // never to foobar.png.
        const QString other = fixture.tree.file(apps + QStringLiteral("other.png"), FlatpakFixture::png(128, Qt::red));
        fixture.tree.file(apps + QStringLiteral("foobar.png"), FlatpakFixture::png(128));
        fixture.tree.link(QStringLiteral("home/.local/share/icons/foobar-link.png"), other);
        fixture.tree.link(QStringLiteral("home/.local/share/icons/hicolor/64x64/apps/linked.png"), other);
        fixture.tree.link(QStringLiteral("home/.local/share/icons/linked-theme"), icons + QStringLiteral("/hicolor"));
        // notes.txt is a 100-byte file inside the icon folder that is not an image.
        fixture.tree.file(QStringLiteral("home/.local/share/icons/notes.txt"), 100);
        fixture.tree.file(QStringLiteral("home/Pictures/foobar.png"), FlatpakFixture::png(128));
        const QString file = fixture.homeFile(QStringLiteral("Applications/FooBar-1.0-x86_64.AppImage"), 5000);
        const QString entry = fixture.tree.file(
            QStringLiteral("home/.local/share/applications/appimagekit_ab12-FooBar.desktop"),
            QStringLiteral("[Desktop Entry]\nName=Foo Bar\nExec=%1\nIcon=%2\n").arg(file, expand(icon)).toUtf8());

        QVERIFY(fixture.load());
        QCOMPARE(fixture.service.apps().size(), 1);
        const RealInstalledApp app = fixture.service.apps().first();
        // The launcher is always offered first. The icon row, when there is one, follows it.
        QStringList expected{"Other:" + entry + ":ticked"};
        if (!row.isEmpty())
            expected.append("Other:" + expand(row) + ":ticked");
        QCOMPARE(rows(app), expected);
    }

    // Without launchers, AppImages are found by extension in ~/AppImages, ~/.local/bin and
    // ~/Applications and one folder below these. The extension may be lower case, as in
    // Trash-9.appimage. Name and version come from the file name.
    void appImageByItsFileName()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString tool = fixture.homeFile(QStringLiteral("AppImages/Kestrel-1.2.3-x86_64.AppImage"));
        const QString bin = fixture.homeFile(QStringLiteral(".local/bin/Trash-9.appimage"));
        // One folder down counts; two do not. A link is the file it leads to, listed once under its own path.
        const QString nested = fixture.homeFile(QStringLiteral("Applications/Sub/Nested-1.0.AppImage"));
        fixture.homeFile(QStringLiteral("Applications/Sub/Deeper/Deep-1.0.AppImage"));
        fixture.tree.link(QStringLiteral("home/Applications/Linked.AppImage"), tool);
        // A FIFO and a folder carry the AppImage extension but are not regular files, and neither
        // is listed.
        fixture.tree.fifo(QStringLiteral("home/Applications/Pipe.AppImage"));
        fixture.tree.folder(QStringLiteral("home/Applications/Folder.AppImage"));
        const QString data = fixture.measuredFolder(probe, QStringLiteral(".local/share/Kestrel"), 4096);
        // The desktop's own folder is never offered by an app's name.
        fixture.measuredFolder(probe, QStringLiteral(".local/share/Trash"), 4096);

        QVERIFY(fixture.load());
        QStringList paths;
        for (const RealInstalledApp &app : fixture.service.apps())
            paths.append(app.path);
        // Sorting removes any dependence on scan order. "/.local" sorts before "/AppImages", which
        // sorts before "/Applications", giving bin, tool, nested.
        paths.sort();
        QCOMPARE(paths, (QStringList{bin, tool, nested}));
        const RealInstalledApp kestrel = *fixture.appNamed(QStringLiteral("Kestrel"));
        QCOMPARE(kestrel.version, QStringLiteral("1.2.3"));
        // With no launcher and no readable image, the id is the literal "unknown".
        QCOMPARE(kestrel.bundleID, QStringLiteral("unknown"));
        // Data matched only by the name Kestrel is offered unticked, under Support for
        // ~/.local/share.
        QCOMPARE(rows(kestrel), QStringList{"Support:" + data + ":unticked"});
        QVERIFY(fixture.appNamed(QStringLiteral("Trash"))->associatedFiles.isEmpty());
    }

    // Without a launcher, what an AppImage's own image holds names it and the data it keeps by its id; an
    // image that cannot be read leaves its file name to speak for it, and nothing breaks.
    void appImageKnownByItsImage_data()
    {
        // image selects how the AppImage file is built. The file name
        // Kate-Nightly-23.08-x86_64.AppImage always gives version 23.08 and, as a fallback, the
        // name Kate-Nightly.
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expectedRows"); // relative to home
        // From a readable image, the id and Name= come from its embedded desktop entry. The folder
        // named by the id is offered ticked, and the folder named by the display name is offered
        // unticked.
        QTest::newRow("image with its desktop entry") << "real" << "org.kde.kate" << "Kate Nightly"
                                                      << QStringList{"Preferences:.config/org.kde.kate:ticked",
                                                                     "Support:.local/share/Kate Nightly:unticked"};
        QTest::newRow("desktop entry with a byte-order mark")
            << "marked" << "org.kde.kate" << "Kate Nightly"
            << QStringList{"Preferences:.config/org.kde.kate:ticked", "Support:.local/share/Kate Nightly:unticked"};
        // In each failing case the id is "unknown" and only the folder named after the file name
        // is offered, unticked.
        QTest::newRow("image cut short") << "truncated" << "unknown" << "Kate-Nightly"
                                         << QStringList{"Support:.local/share/Kate-Nightly:unticked"};
        QTest::newRow("ISO 9660 image (type 1)") << "iso" << "unknown" << "Kate-Nightly"
                                                 << QStringList{"Support:.local/share/Kate-Nightly:unticked"};
        QTest::newRow("no ELF at all") << "text" << "unknown" << "Kate-Nightly"
                                       << QStringList{"Support:.local/share/Kate-Nightly:unticked"};
    }
    void appImageKnownByItsImage()
    {
        QFETCH(QString, image);
        QFETCH(QString, identifier);
        QFETCH(QString, name);
        QFETCH(QStringList, expectedRows);
        FakeSizeProbe probe;
        probe.setHandler([](const QString &) { return qint64(4096); });
        AppsFixture fixture;
        // The path is built by hand because the real-image cases create the file through
        // AppImageFixture::make rather than the tree fixture.
        const QString file = fixture.home + QStringLiteral("/Applications/Kate-Nightly-23.08-x86_64.AppImage");
        fixture.tree.folder(QStringLiteral("home/Applications"));
        if (image == QLatin1String("real") || image == QLatin1String("truncated")
            || image == QLatin1String("marked")) {
            // A non-empty message from AppImageFixture::missing means a real image cannot be built
            // here, so the case is skipped instead of failing.
            if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
                QSKIP(qPrintable(missing));
            QList<AppImageFixture::Item> items = AppImageFixture::app(
                QStringLiteral("org.kde.kate"), QStringLiteral("Kate Nightly"), QStringLiteral("kate"));
            if (image == QLatin1String("marked"))
                items.first().content.prepend("\xEF\xBB\xBF");
            QVERIFY(AppImageFixture::make(file, items));
            if (image == QLatin1String("truncated"))
                QVERIFY(AppImageFixture::cutShort(file));
        } else if (image == QLatin1String("iso")) {
            // The ELF part is a copy of /usr/bin/true. The 64 KiB that follow carry the ISO 9660
            // identifier "CD001" at byte 1 of the first volume descriptor, which starts at offset
            // 32768.
            QFile elf(QStringLiteral("/usr/bin/true"));
            QVERIFY(elf.open(QIODevice::ReadOnly));
            QByteArray iso(64 * 1024, '\0');
            iso.replace(0x8001, 5, "CD001");
            fixture.tree.file(QStringLiteral("home/Applications/Kate-Nightly-23.08-x86_64.AppImage"), elf.readAll() + iso);
        } else {
            // A plain 70000-byte file from the tree fixture.
            fixture.tree.file(QStringLiteral("home/Applications/Kate-Nightly-23.08-x86_64.AppImage"), 70000);
        }
        // All three candidate folders exist in every case, so the expected rows show which of them
        // the inventory picks for each kind of image.
        for (const char *relative : {".config/org.kde.kate", ".local/share/Kate Nightly", ".local/share/Kate-Nightly"})
            fixture.homeFolder(QLatin1String(relative));

        QVERIFY(fixture.load());
        QCOMPARE(fixture.service.apps().size(), 1);
        const RealInstalledApp app = fixture.service.apps().first();
        QCOMPARE(app.bundleID, identifier);
        QCOMPARE(app.name, name);
        QCOMPARE(app.version, QStringLiteral("23.08"));
        QStringList expected;
        for (const QString &row : std::as_const(expectedRows)) {
            const QStringList parts = row.split(u':');
            // Splitting at ':' turns "Preferences:.config/org.kde.kate:ticked" into category,
            // home-relative path and state. This works only because no relative path here holds a
            // colon.
            expected.append(parts.at(0) + u':' + fixture.home + u'/' + parts.at(1) + u':' + parts.at(2));
        }
        QCOMPARE(rows(app), expected);
    }

    // An AppImage beside the same app installed as a package: what is named after the package's app (its
    // Name= or program, whatever the case) is the package's too, and never among the AppImage's items.
    void packagedAppBesideItsAppImageKeepsItsData_data()
    {
        // package is written to usr/share/applications/ID.desktop. An appImage with a single field
        // is a 5000-byte file with that name; more fields build a real image with that id, name
        // and program.
        QTest::addColumn<QString>("package"); // ID|Name|Exec of its desktop entry, or empty for none
        QTest::addColumn<QString>("appImage"); // FILE, and |ID|Name|program for a real image
        QTest::addColumn<QString>("data");
        const QString nextcloud = QStringLiteral("com.nextcloud.desktopclient.nextcloud|Nextcloud Desktop|nextcloud %u");
        const QString nextcloudImage = QStringLiteral("Nextcloud-3.13.0-x86_64.AppImage|"
                                                      "com.nextcloud.desktopclient.nextcloud|Nextcloud|nextcloud");
        // Nextcloud's package matches ~/.config/Nextcloud by its program in Exec=. VSCodium's
        // package matches by Name=. Krita's lowercase program and name match ~/.local/share/krita
        // regardless of case.
        QTest::newRow("Nextcloud, by its program") << nextcloud << nextcloudImage << ".config/Nextcloud";
        QTest::newRow("Nextcloud AppImage alone") << "" << nextcloudImage << ".config/Nextcloud";
        const QString codium = QStringLiteral("codium|VSCodium|/usr/share/codium/codium --unity-launch %F");
        QTest::newRow("VSCodium, by its name") << codium << "VSCodium-1.90.0-x86_64.AppImage" << ".config/VSCodium";
        QTest::newRow("VSCodium AppImage alone") << "" << "VSCodium-1.90.0-x86_64.AppImage" << ".config/VSCodium";
        const QString krita = QStringLiteral("org.kde.krita|Krita|krita %U");
        QTest::newRow("Krita, whatever the case") << krita << "krita-5.2.2-x86_64.AppImage" << ".local/share/krita";
        QTest::newRow("Krita AppImage alone") << "" << "krita-5.2.2-x86_64.AppImage" << ".local/share/krita";
    }
    void packagedAppBesideItsAppImageKeepsItsData()
    {
        QFETCH(QString, package);
        QFETCH(QString, appImage);
        QFETCH(QString, data);
        FakeSizeProbe probe;
        probe.setHandler([](const QString &) { return qint64(4096); });
        AppsFixture fixture;
        AppLocations locations = fixture.service.locations();
        // Only the tree's usr/share is searched for package launchers, so the host's installed
        // apps cannot change the result.
        locations.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        fixture.service.setLocations(locations);
        if (!package.isEmpty()) {
            const QStringList parts = package.split(u'|');
            fixture.tree.file(QStringLiteral("usr/share/applications/") + parts.at(0) + QStringLiteral(".desktop"),
                              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                                  .arg(parts.at(1), parts.at(2))
                                  .toUtf8());
        }
        const QStringList image = appImage.split(u'|');
        const QString file = fixture.home + QStringLiteral("/Applications/") + image.first();
        if (image.size() > 1) {
            if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
                QSKIP(qPrintable(missing));
            fixture.tree.folder(QStringLiteral("home/Applications"));
            QVERIFY(AppImageFixture::make(file, AppImageFixture::app(image.at(1), image.at(2), image.at(3))));
        } else {
            fixture.tree.file(QStringLiteral("home/Applications/") + image.first(), 5000);
        }
        const QString item = fixture.homeFolder(data);

        QVERIFY(fixture.load());
        // The AppImage is looked up by path, because with a package present there may also be
        // other apps in the list.
        const auto found = std::find_if(fixture.service.apps().cbegin(), fixture.service.apps().cend(),
                                        [&file](const RealInstalledApp &app) { return app.path == file; });
        QVERIFY(found != fixture.service.apps().cend());
        // The expected category follows from the data folder: .config gives Preferences and
        // anything else gives Support.
        const QString category = data.startsWith(QLatin1String(".config")) ? "Preferences" : "Support";
        // With the package present the AppImage offers nothing. Alone, it offers the folder once,
        // unticked.
        QCOMPARE(rows(*found), package.isEmpty() ? QStringList{category + u':' + item + ":unticked"} : QStringList{});
    }

    // The launcher's file name, Obsidian.desktop, and the display name Obsidian both reach
    // ~/.config/Obsidian. The folder is listed once, and being reached by the id makes it ticked
    // and counted in preferencesSize (8192).
    void nameAndIdentifierReachingOneFolderListItOnceTicked()
    {
        FakeSizeProbe probe;
        AppsFixture fixture;
        const QString file = fixture.homeFile(QStringLiteral("Applications/Obsidian-1.5.AppImage"));
        fixture.tree.file(QStringLiteral("home/.local/share/applications/Obsidian.desktop"),
                          QStringLiteral("[Desktop Entry]\nName=Obsidian\nExec=%1\n").arg(file).toUtf8());
        const QString config = fixture.measuredFolder(probe, QStringLiteral(".config/Obsidian"), 8192);
        QVERIFY(fixture.load());
        const RealInstalledApp app = fixture.service.apps().first();
        QCOMPARE(app.associatedFiles.size(), 1);
        QCOMPARE(app.associatedFiles.first().path, config);
        QVERIFY(app.associatedFiles.first().selected);
        QCOMPARE(app.preferencesSize, 8192);
    }

    // org.example.Same is a Flatpak app of the user installation with data in ~/.var/app (VAR) and ~/.config
    // (CONFIG); each case installs another app that uses the same id. Every app's rows, as NAME (WHERE): ROWS;
    // LAUNCHER is ~/.local/share/applications/org.example.Same.desktop. ~/.var/app is only Flatpak apps' data.
    void dataAnotherInstalledAppUsesIsNotOffered_data()
    {
        // other picks the second app that shares the id. expected lists each app as "NAME (WHERE):
        // ROWS", sorted.
        QTest::addColumn<QString>("other");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no other app") << "none"
                                      << QStringList{"Same (user): Container:VAR:ticked, Preferences:CONFIG:ticked"};
        // When both installations hold the same app, neither offers the shared ~/.var/app or
        // ~/.config data.
        QTest::newRow("same id in the system installation")
            << "system" << QStringList{"Same (system): ", "Same (user): "};
        // The AppImage's launcher is named after the id, so ~/.config/org.example.Same is withheld
        // from both apps. The Flatpak keeps its container, and the AppImage is offered only its
        // launcher.
        QTest::newRow("AppImage whose launcher has that id")
            << "appimage"
            << QStringList{"Same (user): Container:VAR:ticked", "Same Tool (AppImage): Other:LAUNCHER:ticked"};
        QTest::newRow("desktop entry of a distribution package") << "entry"
                                                                 << QStringList{"Same (user): Container:VAR:ticked"};
        QTest::newRow("bundle with that identifier")
            << "bundle" << QStringList{"Same (bundle): ", "Same (user): Container:VAR:ticked"};
        // A user launcher that runs flatpak run org.example.Same belongs to the Flatpak. It is
        // offered as Other, and the config data stays offered.
        QTest::newRow("the user's copy of its own launcher")
            << "copy"
            << QStringList{"Same (user): Container:VAR:ticked, Preferences:CONFIG:ticked, Other:LAUNCHER:ticked"};
        // A launcher with the id but another program withholds the config folder from the Flatpak
        // and is not offered to it.
        QTest::newRow("the user's launcher of something else")
            << "foreign" << QStringList{"Same (user): Container:VAR:ticked"};
    }
    void dataAnotherInstalledAppUsesIsNotOffered()
    {
        QFETCH(QString, other);
        QFETCH(QStringList, expected);
        FakeSizeProbe probe;
        probe.setHandler([](const QString &) { return qint64(4096); });
        AppsFixture fixture;
        AppLocations locations = fixture.service.locations();
        locations.systemFlatpak = fixture.tree.path(QStringLiteral("system"));
        locations.dataDirs = {fixture.tree.folder(QStringLiteral("usr/share"))};
        fixture.service.setLocations(locations);
        const FlatpakApp same{QStringLiteral("org.example.Same"), QStringLiteral("Same"), QStringLiteral("1")};
        FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"), same);
        const QString var = fixture.homeFolder(QStringLiteral(".var/app/org.example.Same"));
        const QString config = fixture.homeFolder(QStringLiteral(".config/org.example.Same"));
        const QString launcher = QStringLiteral("home/.local/share/applications/org.example.Same.desktop");
        if (other == QLatin1String("system")) {
            FlatpakFixture::deploy(fixture.tree, QStringLiteral("system"), same);
        } else if (other == QLatin1String("appimage")) {
            const QString file = fixture.homeFile(QStringLiteral("Applications/SameTool-1.0.AppImage"));
            fixture.tree.file(launcher,
                              QStringLiteral("[Desktop Entry]\nName=Same Tool\nExec=%1\n").arg(file).toUtf8());
        } else if (other == QLatin1String("entry")) {
            fixture.tree.file(QStringLiteral("usr/share/applications/org.example.Same.desktop"),
                              QByteArray("[Desktop Entry]\nName=Same\nExec=/usr/bin/same\n"));
        } else if (other == QLatin1String("bundle")) {
            fixture.bundle(QStringLiteral("Same.app"), QStringLiteral("Same"), QStringLiteral("org.example.Same"));
        } else if (other == QLatin1String("copy")) {
            fixture.tree.file(launcher, QByteArray("[Desktop Entry]\nName=Same\nExec=/usr/bin/flatpak run "
                                                   "--branch=stable --arch=x86_64 org.example.Same\n"));
        } else if (other == QLatin1String("foreign")) {
            fixture.tree.file(launcher, QByteArray("[Desktop Entry]\nName=Same\nExec=/opt/same/bin/same\n"));
        }

        QVERIFY(fixture.load());
        QStringList described;
        for (const RealInstalledApp &app : fixture.service.apps()) {
            const bool appImage = app.kind == RealInstalledApp::Kind::AppImage;
            // Any app that is neither a Flatpak nor an AppImage is labelled bundle; the only one
            // here is the app made by fixture.bundle.
            const QString where = app.isFlatpak() ? (app.systemInstallation ? "system" : "user")
                                                  : (appImage ? "AppImage" : "bundle");
            described.append(QStringLiteral("%1 (%2): %3").arg(app.name, where, rows(app).join(QStringLiteral(", "))));
        }
        // Sorting makes the comparison independent of the inventory's order. The expected lists
        // are already written in sorted order.
        described.sort();
        // Placeholders become real paths only after load(). tree.path gives the launcher's full
        // path whether or not this case created it.
        for (QString &line : expected) {
            line.replace(QLatin1String("VAR"), var)
                .replace(QLatin1String("CONFIG"), config)
                .replace(QLatin1String("LAUNCHER"), fixture.tree.path(launcher));
        }
        QCOMPARE(described, expected);
    }

    // Two AppImages of one name both reach ~/.config/NAME: neither offers it.
    void appImagesOfOneNameShareTheirNamedData()
    {
        FakeSizeProbe probe;
        probe.setHandler([](const QString &) { return qint64(4096); });
        AppsFixture fixture;
        fixture.homeFile(QStringLiteral("Applications/Kestrel-1.0-x86_64.AppImage"));
        const QString config = fixture.homeFolder(QStringLiteral(".config/Kestrel"));
        QVERIFY(fixture.load());
        QCOMPARE(rows(*fixture.appNamed(QStringLiteral("Kestrel"))),
                 QStringList{"Preferences:" + config + ":unticked"});
        fixture.homeFile(QStringLiteral("AppImages/Kestrel-2.0-x86_64.AppImage"));
        QVERIFY(fixture.load());
        QCOMPARE(fixture.service.apps().size(), 2);
        for (const RealInstalledApp &app : fixture.service.apps())
            QVERIFY(app.associatedFiles.isEmpty());
    }

    // No FakeSizeProbe is set up here, so sizes come from real measurement of the deployments.
    // They are checked against du's own figure for each path.
    void deploymentSizeIsItsOwnDu()
    {
        // As Flatpak deploys: identical files are one file hard-linked, inside one deployment and
        // between deployments; each app still measures what its own `du -sk` says.
        AppsFixture fixture;
        FlatpakApp big{QStringLiteral("io.big.App"), QStringLiteral("Big"), QStringLiteral("1")};
        big.payload = 300000;
        FlatpakApp small{QStringLiteral("io.small.App"), QStringLiteral("Small"), QStringLiteral("1")};
        const QString installation = QStringLiteral("home/.local/share/flatpak");
        const QString bigDeployment = FlatpakFixture::deploy(fixture.tree, installation, big);
        const QString smallDeployment = FlatpakFixture::deploy(fixture.tree, installation, small);
        // The 50000-byte file lives in the repo and is hard-linked twice into the big deployment
        // and once into the small one. One du run counts a multiply linked file once.
        const QString shared = fixture.tree.file(installation + QStringLiteral("/repo/objects/ab/shared.file"), 50000);
        const auto hardLink = [&shared](const QString &path) {
            return ::link(FileName::encode(shared).constData(), FileName::encode(path).constData()) == 0;
        };
        QVERIFY(hardLink(bigDeployment + QStringLiteral("/files/share/licence")));
        QVERIFY(hardLink(bigDeployment + QStringLiteral("/files/share/copy")));
        QVERIFY(hardLink(smallDeployment + QStringLiteral("/files/share/licence")));
        QVERIFY(fixture.load());
        const auto du = [](const QString &path) {
            const ProcessResult result = ProcessRunner::instance().run(
                QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), QStringLiteral("--"), path});
            // du -sk prints kibibytes, a tab and the path. The first field times 1024 gives bytes,
            // for example 352 becomes 360448.
            return result.output.split('\t').first().toLongLong() * 1024;
        };
        QCOMPARE(fixture.service.apps().size(), 2);
        for (const RealInstalledApp &app : fixture.service.apps())
            QCOMPARE(app.size, du(app.path));
        // The big app is expected first. Its payload of 300000 plus the shared 50000, counted at
        // least once, sets the lower bound.
        QVERIFY(fixture.service.apps().first().size >= 300000 + 50000);
    }
};

// Registers the test class with the macro from TestRegistry.h. The moc include that follows is
// needed because a Q_OBJECT class is declared in this .cpp file.
QUILLMERE_TEST(LinuxInventoryTest)
#include "tst_LinuxInventory.moc"
