#include "RawFiles.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/KnownFolders.h"

#include <QTest>

class KnownFoldersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userDirs_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("documents");

        QTest::newRow("home-relative") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"") << "/h/Dokumente";
        QTest::newRow("absolute") << QByteArray("XDG_DOCUMENTS_DIR=\"/data/docs/\"") << "/data/docs";
        QTest::newRow("escaped quote") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"") << "/h/a\"b";
        QTest::newRow("home itself") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME\"") << "/h/Documents";
        QTest::newRow("home with slash") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/\"") << "/h/Documents";
        QTest::newRow("unquoted") << QByteArray("XDG_DOCUMENTS_DIR=$HOME/x") << "/h/Documents";
        QTest::newRow("relative") << QByteArray("XDG_DOCUMENTS_DIR=\"docs\"") << "/h/Documents";
        QTest::newRow("other variable") << QByteArray("XDG_DOCUMENTS_DIR=\"$USER/x\"") << "/h/Documents";
        QTest::newRow("comment") << QByteArray("# XDG_DOCUMENTS_DIR=\"$HOME/x\"") << "/h/Documents";
        QTest::newRow("missing") << QByteArray() << "/h/Documents";
    }

    void userDirs()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, documents);
        TempFolder config;
        QVERIFY(RawFiles::writeFile(config.bytes() + "/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                                          "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                                                          + line + "\n"));
        const KnownFolders folders = KnownFolders::fromEnvironment(
            {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config.bytes()}});
        QCOMPARE(folders.userFolder(KnownFolders::UserFolder::Documents), documents);
        QCOMPARE(folders.userFolder(KnownFolders::UserFolder::Pictures), QStringLiteral("/h/Bilder"));
        QCOMPARE(folders.userFolder(KnownFolders::UserFolder::Videos), QStringLiteral("/h/Videos"));
    }

    void baseFoldersOnlyWhenAbsolute()
    {
        const KnownFolders folders = KnownFolders::fromEnvironment(
            {{"HOME", "/h"}, {"XDG_CACHE_HOME", "/var/cache/u"}, {"XDG_DATA_HOME", "relative/share"}});
        QCOMPARE(folders.appDataFolders(),
                 QStringList({"/var/cache/u", "/h/.config", "/h/.local/share", "/h/.local/state"}));
        QCOMPARE(folders.homeTrashFiles(), QStringLiteral("/h/.local/share/Trash/files"));
    }

    void emptyHomeUsesPasswordDatabase()
    {
        const KnownFolders folders = KnownFolders::fromEnvironment({{"HOME", ""}});
        QVERIFY(folders.home().startsWith(QLatin1Char('/')));
        QVERIFY(!folders.userFolder(KnownFolders::UserFolder::Music).startsWith(QLatin1String("//")));
    }

    void overlapsMeasuredOnce()
    {
        TempFolder home;
        const QByteArray root = home.bytes();
        QVERIFY(RawFiles::makeFolder(root + "/cache") && RawFiles::makeFolder(root + "/cache/data")
                && RawFiles::makeFolder(root + "/cachet"));
        const QString base = home.path();
        QCOMPARE(KnownFolders::withoutOverlaps({base + "/cache", base + "/cache/data", base + "/cachet",
                                                base + "/missing", base + "/cache/"}),
                 QStringList({base + "/cache", base + "/cachet"}));
        QVERIFY(!KnownFolders::isSameOrInside(QStringLiteral("/home/u2/x"), QStringLiteral("/home/u")));
        QVERIFY(KnownFolders::isSameOrInside(QStringLiteral("/home/u/x"), QStringLiteral("/home/u")));
    }
};

QUILLMERE_TEST(KnownFoldersTest)
#include "tst_KnownFolders.moc"
