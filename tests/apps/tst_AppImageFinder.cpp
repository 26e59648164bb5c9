/*
 * Checks that AppImageFinder, over a Downloads folder, lists the file holding AppImageFixture's
 * runtime only when its name has no browser in-progress suffix. A finished name counts with or
 * without the .AppImage ending, and a text file beside it is never listed.
 */
#include "AppImageFixture.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "apps/AppImageFinder.h"

#include <QTest>

// Which files of a download folder are AppImages: those with the header, once the browser has finished them.
class AppImageFinderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDownloadInProgressIsNoApp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("finished") << "LocalSend-1.14.0-linux-x86-64.AppImage" << true;
        QTest::newRow("renamed to a command") << "localsend" << true;
        QTest::newRow("Firefox, in progress") << "LocalSend-1.14.0-linux-x86-64.AppImage.part" << false;
        QTest::newRow("Chromium, in progress") << "LocalSend-1.14.0-linux-x86-64.AppImage.crdownload" << false;
        QTest::newRow("GNOME Web, in progress") << "LocalSend.AppImage.download" << false;
    }
    void aDownloadInProgressIsNoApp()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        FixtureTree home;
        const QString file = home.file(QStringLiteral("Downloads/") + name, AppImageFixture::runtime());
        // Longer than 16 bytes but without the runtime's header, so only its contents keep it out.
        home.file(QStringLiteral("Downloads/notes.txt"), QByteArray("not an app, 16 bytes or more"));
        AppImageFinder finder;
        finder.addFolder(home.path(QStringLiteral("Downloads")), 0, false);
        // Exactly the one file or nothing: notes.txt never appears.
        QCOMPARE(finder.paths(), found ? QStringList{file} : QStringList{});
    }
};

QUILLMERE_TEST(AppImageFinderTest)
#include "tst_AppImageFinder.moc"
