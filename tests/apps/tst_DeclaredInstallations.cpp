#include "FlatpakFixture.h"
#include "RemovalFixture.h"
#include "TestRegistry.h"

#include "apps/AppDetailPane.h"
#include "apps/AppManagerController.h"
#include "apps/AppManagerRowDelegate.h"
#include "platform/FileName.h"

#include <QLabel>

// The further Flatpak installations the system declares in installations.d: one that cannot be reached (a card not
// inserted, whatever part of its path is missing) is a place that cannot be read, never an empty installation, and
// the apps of one that is there are listed like the user's and the system's.
class DeclaredInstallationsTest : public QObject
{
    Q_OBJECT

private:
    // A home with an installed app and a leftover, where disks get mounted under <root>/media, <root>/media/u,
    // <root>/run/media/u and <root>/mnt (only media and mnt there), and installations.d declares "sdcard" at path.
    static void declare(RemovalFixture &fixture, const QString &path)
    {
        const QString root = fixture.tree.root();
        fixture.tree.folder(QStringLiteral("run"));
        AppLocations locations = fixture.service.locations();
        locations.systemFlatpak.clear();
        locations.mountFolders = {fixture.tree.folder(QStringLiteral("media")), root + QStringLiteral("/media/u"),
                                  root + QStringLiteral("/run/media/u"), fixture.tree.folder(QStringLiteral("mnt"))};
        locations.flatpakInstallationsConfig = root + QStringLiteral("/etc/flatpak/installations.d");
        fixture.service.setLocations(locations);
        fixture.tree.file(QStringLiteral("etc/flatpak/installations.d/sdcard.conf"),
                          "[Installation \"sdcard\"]\nPath=" + FileName::encode(path) + "\nStorageType=sdcard\n");
    }

private Q_SLOTS:
    void unreachableInstallationTicksNothing_data()
    {
        QTest::addColumn<QString>("path"); // of the installation, <root> for the fixture's root
        QTest::addColumn<QString>("made"); // a link PATH|TARGET or a folder PATH/ made first, when there is one
        QTest::addColumn<QString>("cause"); // what the line says of it; empty when it is there
        QTest::newRow("under /run/media, missing since nothing was mounted") << "<root>/run/media/u/SDCARD/flatpak"
                                                                             << ""
                                                                             << "its disk isn't mounted";
        QTest::newRow("under a mount folder that is missing") << "<root>/media/u/SDCARD/flatpak"
                                                              << ""
                                                              << "its disk isn't mounted";
        QTest::newRow("behind a link that leads nowhere") << "<root>/var/sdcard/flatpak"
                                                          << "var/sdcard|<root>/gone/card"
                                                          << "its disk isn't mounted";
        QTest::newRow("under /mnt, its card out") << "<root>/mnt/sdcard/flatpak"
                                                  << ""
                                                  << "its disk isn't mounted";
        QTest::newRow("its folders gone, far from any mount folder") << "<root>/srv/games/flatpak"
                                                                     << ""
                                                                     << "no such file or directory";
        QTest::newRow("there, holding nothing") << "<root>/srv/flatpak"
                                                << "srv/flatpak/repo/"
                                                << "";
    }
    void unreachableInstallationTicksNothing()
    {
        QFETCH(QString, path);
        QFETCH(QString, made);
        QFETCH(QString, cause);
        RemovalFixture fixture;
        const QString root = fixture.tree.root();
        // Its id is none a Flatpak app may have, so no installation could hold it: only an unknown owner leaves its
        // data unticked.
        fixture.addApp(QStringLiteral("Kept-Tool"), 1000, {0, 300});
        const QString gone = fixture.measuredFolder(fixture.probe, QStringLiteral(".cache/com.vendor.gone"), 5000);
        const QString saves =
            fixture.measuredFolder(fixture.probe, QStringLiteral(".var/app/org.libretro.RetroArch"), 5000);
        if (made.endsWith(u'/'))
            fixture.tree.folder(made.chopped(1));
        else if (!made.isEmpty())
            fixture.tree.link(made.section(u'|', 0, 0), made.section(u'|', 1).replace(QStringLiteral("<root>"), root));
        const QString installation = QString(path).replace(QStringLiteral("<root>"), root);
        declare(fixture, installation);
        const QString line = cause.isEmpty()
            ? QString()
            : QStringLiteral("Nothing is ticked: %1 can't be read (%2).").arg(installation, cause);

        QVERIFY(fixture.scanGhosts());
        const std::optional<GhostApp> leftover = fixture.ghostFor(QStringLiteral("com.vendor.gone"));
        QVERIFY(leftover);
        QCOMPARE(leftover->selected, cause.isEmpty());
        // Unticked because nobody can tell, never because it looks like something installed.
        QVERIFY(!leftover->looksInstalled);
        QCOMPARE(leftover->ownerUnknown, !cause.isEmpty());
        QCOMPARE(AppManagerRowDelegate::badgeOf(*leftover),
                 cause.isEmpty() ? AppManagerRowDelegate::GhostBadge::Orphan
                                 : AppManagerRowDelegate::GhostBadge::OwnerUnknown);
        // The emulator's saves may be an app's of that installation: never ticked.
        for (const GhostApp &ghost : fixture.service.ghosts()) {
            for (const AssociatedFile &file : ghost.files)
                QVERIFY2(!file.selected || (cause.isEmpty() && (file.path == gone || file.path == saves)),
                         qPrintable(file.path));
        }
        QCOMPARE(AppManagerController::ghostsUnreadableLine(fixture.service.ghostsUnreadablePlaces(), fixture.home),
                 line);
        // Ticked by the user, the question before its removal says it could not be checked.
        if (!leftover->selected)
            fixture.service.toggleGhostSelection(leftover->id);
        AppManagerController ghosts(fixture.service);
        QCOMPARE(ghosts.ghostRemovalMessage().endsWith(
                     QStringLiteral("1 of these can't be checked against your installed apps while a place that may "
                                    "hold apps can't be read.")),
                 !cause.isEmpty());

        QVERIFY(fixture.load());
        const RealInstalledApp kept = *fixture.appNamed(QStringLiteral("Kept-Tool"));
        QCOMPARE(kept.associatedFiles.size(), 1);
        QCOMPARE(kept.associatedFiles.first().selected, cause.isEmpty());
        QCOMPARE(kept.associatedFiles.first().ownerUnknown, !cause.isEmpty());
        QVERIFY(!kept.associatedFiles.first().looksInstalled);
        QCOMPARE(AppManagerController::appDataUnreadableLine(fixture.service.appsUnreadablePlaces(), fixture.home),
                 QString(line).replace(QStringLiteral("Nothing is ticked"), QStringLiteral("Its data isn't ticked")));
    }

    // An app of a further installation is listed, sized and named by its installation in the detail; its own data
    // comes ticked as a user's or a system's Flatpak app's does.
    void appsOfADeclaredInstallationAreListed()
    {
        RemovalFixture fixture;
        const QString deployment = FlatpakFixture::deploy(
            fixture.tree, QStringLiteral("card/flatpak"),
            {QStringLiteral("org.libretro.RetroArch"), QStringLiteral("RetroArch"), QStringLiteral("1.19.1")});
        fixture.probe.setSize(deployment, 700000);
        const QString saves =
            fixture.measuredFolder(fixture.probe, QStringLiteral(".var/app/org.libretro.RetroArch"), 5000);
        declare(fixture, fixture.tree.path(QStringLiteral("card/flatpak")));
        QVERIFY(fixture.load());

        const std::optional<RealInstalledApp> app = fixture.appNamed(QStringLiteral("RetroArch"));
        QVERIFY(app);
        QVERIFY(app->isFlatpak());
        QVERIFY(app->systemInstallation);
        QCOMPARE(app->installation, fixture.tree.path(QStringLiteral("card/flatpak")));
        QCOMPARE(app->installationName, QStringLiteral("sdcard"));
        QCOMPARE(app->size, 700000);
        QCOMPARE(AppsFixture::paths(app->associatedFiles), QStringList{saves});
        QVERIFY(app->associatedFiles.first().selected);

        AppManagerController controller(fixture.service);
        AppDetailPane pane(*app, controller);
        auto *installation = pane.findChild<QLabel *>(QStringLiteral("flatpakInstallation"));
        QVERIFY(installation);
        QCOMPARE(installation->text(), QStringLiteral("Flatpak installation \u201csdcard\u201d"));
    }
};

QUILLMERE_TEST(DeclaredInstallationsTest)
#include "tst_DeclaredInstallations.moc"
