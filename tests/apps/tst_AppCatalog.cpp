/*
 * Tests AppCatalog::read and InstalledIdentifiers::read against homes built in a throw-away tree,
 * with every location they read pointed into that tree. Each test lays out launchers, metainfo
 * files, Flatpak deployments or links, then reads the catalog and checks its entries, identifiers,
 * lower-case names or unreadable places. The unreadable-places test is data-driven. Each row gives
 * links, files, a launcher's Exec and a locked folder, with <root> standing for the tree's root.
 * Its read runs as an unprivileged user so that folder permissions apply, and the row is skipped
 * where that cannot be arranged.
 */
#include "FixtureTree.h"
#include "FlatpakFixture.h"
#include "TestRegistry.h"
#include "Unprivileged.h"

#include "apps/AppCatalog.h"
#include "apps/InstalledIdentifiers.h"
#include "platform/FileName.h"

#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// What the catalog of installed apps reads from a home: the ids, names and programs of its launchers wherever the
// desktop keeps them, only applications among the AppStream files, and the places it could not look at.
class AppCatalogTest : public QObject
{
    Q_OBJECT

private:
    // A home under a fresh FixtureTree, with the system data, metainfo, program, mount and Flatpak
    // configuration locations redirected into the same tree.
    struct Home
    {
        FixtureTree tree;
        QString home = tree.folder(QStringLiteral("home"));
        // Member initialisers run in declaration order: tree, then home, then locations. That
        // order builds locations from the home folder just made.
        AppLocations locations = AppLocations::underHome(home);

        Home()
        {
            locations.dataDirs = {tree.folder(QStringLiteral("usr/share"))};
            locations.systemMetainfoFolders = {tree.folder(QStringLiteral("usr/share/metainfo"))};
            // Two program folders: the shared one where tiny-rdm is placed, and home's bin, which
            // the autostart Sync launcher reaches through ~.
            locations.programFolders = {tree.folder(QStringLiteral("usr/local/bin")), home + QStringLiteral("/bin")};
            // media and media/u both count as mount folders; the unreadable-places rows put their
            // disks under media/u.
            locations.mountFolders = {tree.folder(QStringLiteral("media")), tree.folder(QStringLiteral("media/u"))};
            // Only a path is taken here, unlike the folders above;
            // furtherFlatpakInstallationsAreRead writes sd.conf under it.
            locations.flatpakInstallationsConfig = tree.path(QStringLiteral("etc/flatpak/installations.d"));
        }
        QString entry(const QString &relative, const QString &lines)
        {
            // Each entry gets the Desktop Entry group and Type=Application ahead of the given
            // lines, so a test writes only its own keys. Other kinds, such as the Trash link, are
            // written with tree.file directly.
            return tree.file(relative, ("[Desktop Entry]\nType=Application\n" + lines + u'\n').toUtf8());
        }
    };

    // Returns null when no entry has the id, so a test can also check that an id is absent.
    static const AppCatalog::Entry *entryOf(const AppCatalog &catalog, const QString &id)
    {
        const auto found = std::find_if(catalog.entries.cbegin(), catalog.entries.cend(),
                                        [&id](const AppCatalog::Entry &entry) { return entry.id == id; });
        return found == catalog.entries.cend() ? nullptr : &*found;
    }

private Q_SLOTS:
    // Launchers in the applications, autostart and desktop folders, their names in words and joined, their window
    // class, the programs their Exec runs (a bare name on the program folders) and the Flatpak apps they run.
    void launchersGiveIdsNamesAndPrograms()
    {
        Home home;
        // The file is made executable on the next line, so a bare tiny-rdm in Exec can resolve to
        // it through the program folders.
        const QString program = home.tree.file(QStringLiteral("usr/local/bin/tiny-rdm"), QByteArray("#!/bin/sh\n"));
        ::chmod(FileName::encode(program).constData(), 0755);
        // Exec runs sh -c with a quoted command. The words sh, sleep and tiny-rdm all become
        // names, but only tiny-rdm resolves to a program, the file just made.
        home.entry(QStringLiteral("home/Desktop/tiny-rdm.desktop"),
                   QStringLiteral("Name=Tiny RDM\nStartupWMClass=com.tinyrdm.app\nExec=sh -c \"sleep 5 && tiny-rdm\""));
        // A launcher in a Desktop subfolder, a Link-type entry and a file with no Desktop Entry
        // group must give no entry; the loop after the checks asserts their ids are absent.
        home.entry(QStringLiteral("home/Desktop/folder/nested.desktop"), QStringLiteral("Name=Nested"));
        home.tree.file(QStringLiteral("home/Desktop/trash.desktop"),
                       QByteArray("[Desktop Entry]\nType=Link\nName=Trash\nURL=trash:///\n"));
        home.tree.file(QStringLiteral("home/Desktop/notes.desktop"), QByteArray("not an entry"));
        home.entry(QStringLiteral("usr/share/applications/tool-launcher.desktop"),
                   QStringLiteral("Name=Tool\nExec=/usr/bin/flatpak run --command=tool org.example.Tool"));
        home.entry(QStringLiteral("home/.config/autostart/sync.desktop"), QStringLiteral("Name=Sync\nExec=~/bin/sync"));

        const AppCatalog catalog = AppCatalog::read(home.locations);
        const AppCatalog::Entry *tiny = entryOf(catalog, QStringLiteral("tiny-rdm"));
        QVERIFY(tiny);
        QCOMPARE(tiny->folder, home.home + QStringLiteral("/Desktop"));
        // Expected order: the Name, then the Name lower-cased with its space removed, then the
        // window class, then each word of the Exec command.
        QCOMPARE(tiny->names, (QStringList{"Tiny RDM", "tinyrdm", "com.tinyrdm.app", "sh", "sleep", "tiny-rdm"}));
        QCOMPARE(tiny->programs, QStringList{program});
        for (const char *id : {"folder-nested", "trash", "notes"})
            QVERIFY2(!entryOf(catalog, QLatin1String(id)), id);
        // The Flatpak app id is taken from the flatpak run command line, past its --command
        // option.
        QCOMPARE(entryOf(catalog, QStringLiteral("tool-launcher"))->flatpakApps, QStringList{"org.example.Tool"});
        // The ~ in Exec expands to the home, giving home/bin/sync.
        QCOMPARE(entryOf(catalog, QStringLiteral("sync"))->programs,
                 QStringList{home.home + QStringLiteral("/bin/sync")});
        // Launcher ids and the Flatpak apps they run both end up in identifiers.
        const QSet<QString> ids = catalog.identifiers();
        QVERIFY(ids.contains(QStringLiteral("org.example.Tool")));
        QVERIFY(ids.contains(QStringLiteral("tiny-rdm")));
        const QSet<QString> names = catalog.lowerNames();
        // Every name is lower-cased here: Tiny RDM appears as tiny rdm, and Tool and Sync as tool
        // and sync.
        for (const char *name : {"tiny rdm", "tinyrdm", "com.tinyrdm.app", "tool", "sync"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }

    // Fonts, add-ons, runtimes and the like are parts of other software: no installed app of their own.
    void onlyApplicationsAreInstalledApps()
    {
        Home home;
        // Writes a metainfo file whose component element carries the given type attribute, or no
        // attribute for an empty type.
        const auto component = [&home](const QString &id, const QString &type) {
            const QString attribute = type.isEmpty() ? QString() : QStringLiteral(" type=\"%1\"").arg(type);
            home.tree.file(QStringLiteral("usr/share/metainfo/") + id + QStringLiteral(".metainfo.xml"),
                           QStringLiteral("<component%1><id>%2</id></component>").arg(attribute, id).toUtf8());
        };
        component(QStringLiteral("org.gnome.cantarell"), QStringLiteral("font"));
        component(QStringLiteral("org.gnome.Shell.Extensions.Gsconnect"), QStringLiteral("addon"));
        component(QStringLiteral("org.freedesktop.Platform"), QStringLiteral("runtime"));
        component(QStringLiteral("org.gnome.Lollypop"), QStringLiteral("desktop-application"));
        // A component with no type counts as an application, as the expected list shows.
        component(QStringLiteral("org.gnome.Boxes"), QString());
        component(QStringLiteral("io.github.tool"), QStringLiteral("console-application"));
        // Sorted because the set has no order. Font, addon and runtime are left out, while
        // desktop-application, console-application and untyped components are kept.
        QStringList ids = catalog(home).identifiers().values();
        ids.sort();
        QCOMPARE(ids, (QStringList{"io.github.tool", "org.gnome.Boxes", "org.gnome.Lollypop"}));
    }

    // A further installation Flatpak's configuration names counts as the user's and the system's do.
    void furtherFlatpakInstallationsAreRead()
    {
        Home home;
        // Deploys org.example.Extra in an installation that only the sd.conf below names.
        FlatpakFixture::deploy(home.tree, QStringLiteral("sd/flatpak"),
                               {QStringLiteral("org.example.Extra"), QStringLiteral("Extra"), QStringLiteral("1")});
        // sd.conf names the installation at sd/flatpak; otherFlatpaks must then list that path.
        home.tree.file(QStringLiteral("etc/flatpak/installations.d/sd.conf"),
                       "[Installation \"sd\"]\nPath=" + FileName::encode(home.tree.path(QStringLiteral("sd/flatpak")))
                           + '\n');
        QVERIFY(home.locations.otherFlatpaks().contains(home.tree.path(QStringLiteral("sd/flatpak"))));
        QVERIFY(catalog(home).identifiers().contains(QStringLiteral("org.example.Extra")));
        // The further installation's id must reach InstalledIdentifiers too. Its .var/app folder
        // counts as another app's item even for an AppImage owner named Extra.
        const InstalledIdentifiers installed = InstalledIdentifiers::read(home.locations);
        InstalledIdentifiers::Owner owner;
        owner.kind = RealInstalledApp::Kind::AppImage;
        owner.path = home.home + QStringLiteral("/Applications/Extra.AppImage");
        QVERIFY(installed.isOtherAppsItem(home.home + QStringLiteral("/.var/app/org.example.Extra"), owner));
    }

    // A place that may hold apps and cannot be looked at is told; a file simply gone, or a folder never made, is not.
    void placesThatCannotBeReadAreTold_data()
    {
        QTest::addColumn<QStringList>("items"); // a link PATH|TARGET or a file PATH below the fixture, <root> for it
        QTest::addColumn<QString>("exec"); // a launcher's, when there is one
        QTest::addColumn<QString>("locked"); // a folder made without permissions
        QTest::addColumn<QStringList>("places");
        // Expected places are in the catalog's order and written with <root>; an empty list means
        // nothing may be told.
        QTest::newRow("launcher of an AppImage never saved") << QStringList{} << "<root>/home/Applications/x.AppImage"
                                                             << "" << QStringList{};
        // A link into media/u whose disk is absent is told by its own path, not by its target.
        QTest::newRow("~/Applications a link into a disk not mounted")
            << QStringList{"home/Applications|<root>/media/u/disk/Apps"} << ""
            << "" << QStringList{"<root>/home/Applications"};
        QTest::newRow("~/Applications a link into a folder that is gone")
            << QStringList{"home/Applications|<root>/old/Apps"} << ""
            << "" << QStringList{"<root>/home/Applications"};
        QTest::newRow("an app folder's link to a folder on a disk not mounted")
            << QStringList{"home/Applications/Games|<root>/media/u/disk/Games"} << ""
            << "" << QStringList{"<root>/home/Applications/Games"};
        QTest::newRow("an AppImage's link into a disk not mounted")
            << QStringList{"home/Applications/Tiny.AppImage|<root>/media/u/disk/Tiny.AppImage"} << ""
            << "" << QStringList{"<root>/home/Applications/Tiny.AppImage"};
        // An AppImage link to a file that is gone is not told, while ~/Applications as a link to a
        // gone folder is.
        QTest::newRow("an AppImage's link to a file that is gone")
            << QStringList{"home/Applications/Tiny.AppImage|<root>/home/old/Tiny.AppImage"} << ""
            << "" << QStringList{};
        QTest::newRow("launcher of a program on a disk not mounted")
            << QStringList{} << "<root>/media/u/disk/Tiny.AppImage %U"
            << "" << QStringList{"<root>/media/u/disk/Tiny.AppImage"};
        // media/u/disk exists but holds only .keep, and the missing program is told. With the Apps
        // folder present, as in the next row, it is not.
        QTest::newRow("launcher of a program under a mount point without its disk")
            << QStringList{"media/u/disk/.keep"} << "<root>/media/u/disk/Apps/Tiny.AppImage"
            << "" << QStringList{"<root>/media/u/disk/Apps/Tiny.AppImage"};
        QTest::newRow("launcher of a program gone from a disk that is there")
            << QStringList{"media/u/disk/Apps/Other.AppImage"} << "<root>/media/u/disk/Apps/Tiny.AppImage"
            << "" << QStringList{};
        QTest::newRow("launcher of a program behind a link to a disk not mounted")
            << QStringList{"home/Apps|<root>/media/u/disk/Apps"} << "<root>/home/Apps/Tiny.AppImage"
            << "" << QStringList{"<root>/home/Apps/Tiny.AppImage"};
        // When the program lies in an app folder whose link is dangling, only the folder is told.
        QTest::newRow("launcher of a program in an app folder on a disk not mounted")
            << QStringList{"home/Applications|<root>/media/u/disk/Applications"}
            << "<root>/home/Applications/Tiny.AppImage" << "" << QStringList{"<root>/home/Applications"};
        // A relative program plus an appended Path= line: the working folder is on a disk that
        // holds game, and the word hard is not taken for a missing file.
        QTest::newRow("launcher run in a folder on a disk, its argument no file there")
            << QStringList{"media/u/games/game"} << "./game hard\nPath=<root>/media/u/games"
            << "" << QStringList{};
        // A program named only inside an sh -c string, whose file is gone, is not told.
        QTest::newRow("stale launcher of a deleted AppImage")
            << QStringList{} << "sh -c \"sleep 3 && '<root>/home/Applications/Tiny.AppImage'\""
            << "" << QStringList{};
        // Its folder loses every permission before the read, which only an unprivileged reader
        // notices.
        QTest::newRow("app folder that cannot be listed")
            << QStringList{} << ""
            << "home/Applications" << QStringList{"<root>/home/Applications"};
    }
    void placesThatCannotBeReadAreTold()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, exec);
        QFETCH(QString, locked);
        QFETCH(QStringList, places);
        Home home;
        const QString root = home.tree.root();
        // An item with | is a link from its first part to its second, with <root> replaced in the
        // target. Any other item is an empty file.
        for (const QString &item : std::as_const(items)) {
            if (item.contains(u'|'))
                home.tree.link(item.section(u'|', 0, 0), item.section(u'|', 1).replace(QStringLiteral("<root>"), root));
            else
                home.tree.file(item, 0);
        }
        if (!exec.isEmpty())
            home.entry(QStringLiteral("home/.local/share/applications/tiny.desktop"),
                       QStringLiteral("Name=Tiny\nExec=") + QString(exec).replace(QStringLiteral("<root>"), root));
        // The locked folder is made now, while still writable; its permissions are removed only
        // after the hand-over.
        const QString closed = locked.isEmpty() ? QString() : home.tree.folder(locked);
        // Gives the permissions back when the test leaves, after a failed check or a skip too, so
        // the tree is left writable.
        const auto unlock = qScopeGuard([&closed] {
            if (!closed.isEmpty())
                ::chmod(FileName::encode(closed).constData(), 0755);
        });
        // Read as an ordinary user, for whom a folder's permissions count.
        QVERIFY(Unprivileged::handOver(FileName::encode(root)));
        if (!closed.isEmpty())
            QVERIFY(::chmod(FileName::encode(closed).constData(), 0) == 0);
        // The checks run inside Unprivileged::run and report through the returned bytes. Empty
        // means passed; anything else is the failure text checked at the end.
        const Unprivileged::Outcome outcome = Unprivileged::run([&]() -> QByteArray {
            QStringList told;
            for (const AppCatalog::UnreadablePlace &place : catalog(home).unreadablePlaces) {
                // Paths are put back into the <root> form so the list compares, in order, with the
                // row's expectation.
                told.append(QString(place.path).replace(root, QStringLiteral("<root>")));
                if (place.reason.isEmpty())
                    return "no reason for " + place.path.toUtf8();
            }
            if (told != places)
                return "told: " + told.join(QStringLiteral(", ")).toUtf8();
            // InstalledIdentifiers must tell exactly as many places as the catalog does.
            if (InstalledIdentifiers::read(home.locations).unreadablePlaces().size() != places.size())
                return "the installed identifiers tell another number of places";
            return {};
        });
        // When running as another user was not possible, the row is skipped with the reason given.
        if (!outcome.ran)
            QSKIP(outcome.why.constData());
        QVERIFY2(outcome.failure.isEmpty(), outcome.failure.constData());
    }

private:
    // Reads afresh at each call, so a test sees everything it has written up to that point.
    static AppCatalog catalog(const Home &home) { return AppCatalog::read(home.locations); }
};

QUILLMERE_TEST(AppCatalogTest)
#include "tst_AppCatalog.moc"
