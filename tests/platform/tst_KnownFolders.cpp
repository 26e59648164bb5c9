/*
 * Checks how KnownFolders works out the home, the user folders and the base folders from an
 * environment it is handed as a map, and how it trims lists of folders. userDirs writes a
 * user-dirs.dirs file into a temporary folder named by XDG_CONFIG_HOME, then checks which forms of
 * a documents line are taken and which fall back to the default under home.
 * baseFoldersOnlyWhenAbsolute checks that a relative XDG base variable is ignored.
 * emptyHomeUsesPasswordDatabase instead changes the real HOME and checks that each way of asking
 * for the home falls back to the password database.
 */
#include "RawFiles.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/KnownFolders.h"
#include "platform/LocalFiles.h"

#include <QTest>

#include <optional>
#include <pwd.h>
#include <unistd.h>

class KnownFoldersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userDirs_data()
    {
        // Each row's line is appended raw to the file, and documents is the folder that must come
        // out for Documents.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("documents");

        // A "$HOME/" prefix is replaced by the given home, so "$HOME/Dokumente" with HOME "/h"
        // gives "/h/Dokumente".
        QTest::newRow("home-relative") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"") << "/h/Dokumente";
        // An absolute value is taken as it is, minus its trailing slash.
        QTest::newRow("absolute") << QByteArray("XDG_DOCUMENTS_DIR=\"/data/docs/\"") << "/data/docs";
        // A backslash inside the quotes escapes the next character, so \" is kept as a plain quote
        // in the name.
        QTest::newRow("escaped quote") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"") << "/h/a\"b";
        // A value that names home itself is not taken, so the default "/h/Documents" stays.
        QTest::newRow("home itself") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME\"") << "/h/Documents";
        QTest::newRow("home with slash") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/\"") << "/h/Documents";
        // The value must be in double quotes; an unquoted one is ignored.
        QTest::newRow("unquoted") << QByteArray("XDG_DOCUMENTS_DIR=$HOME/x") << "/h/Documents";
        QTest::newRow("relative") << QByteArray("XDG_DOCUMENTS_DIR=\"docs\"") << "/h/Documents";
        // Only $HOME is expanded; a line using any other variable is ignored as a whole.
        QTest::newRow("other variable") << QByteArray("XDG_DOCUMENTS_DIR=\"$USER/x\"") << "/h/Documents";
        QTest::newRow("comment") << QByteArray("# XDG_DOCUMENTS_DIR=\"$HOME/x\"") << "/h/Documents";
        // A comment after the closing quote is allowed, but any other text there makes the line
        // invalid.
        QTest::newRow("comment after the value") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/x\" # mine") << "/h/x";
        QTest::newRow("text after the value") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/x\"y") << "/h/Documents";
        // An escaped dollar is a literal character, so "\$HOME/x" is not home-relative, and a
        // relative value is refused.
        QTest::newRow("escaped dollar is no home") << QByteArray("XDG_DOCUMENTS_DIR=\"\\$HOME/x\"") << "/h/Documents";
        QTest::newRow("another variable after home")
            << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/$USER\"") << "/h/Documents";
        QTest::newRow("home as a longer name") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOMEDIR/x\"") << "/h/Documents";
        // Leading blanks, blanks and tabs around the equals sign, and a trailing carriage return
        // are all tolerated.
        QTest::newRow("spaces and tab around")
            << QByteArray("  XDG_DOCUMENTS_DIR =\t\"$HOME/My Docs\"\r") << "/h/My Docs";
        // When the key appears twice, the later line is the one used.
        QTest::newRow("later line wins")
            << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"") << "/h/b";
        // A null line leaves only an empty line after the pictures entry, so Documents gets its
        // default.
        QTest::newRow("missing") << QByteArray() << "/h/Documents";
    }

    void userDirs()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, documents);
        TempFolder config;
        // The Pictures line sits before the line under test, so each row also shows that earlier
        // lines and the comment header do not disturb one another.
        QVERIFY(RawFiles::writeFile(config.bytes() + "/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                                          "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                                                          + line + "\n"));
        // The environment is passed in as a map, so this call does not read or change the
        // process's own variables.
        const KnownFolders folders = KnownFolders::fromEnvironment(
            {{"HOME", "/h"}, {"XDG_CONFIG_HOME", config.bytes()}});
        QCOMPARE(folders.userFolder(KnownFolders::UserFolder::Documents), documents);
        QCOMPARE(folders.userFolder(KnownFolders::UserFolder::Pictures), QStringLiteral("/h/Bilder"));
        // Videos has no line in the file, so it gets home plus "/Videos".
        QCOMPARE(folders.userFolder(KnownFolders::UserFolder::Videos), QStringLiteral("/h/Videos"));
    }

    void baseFoldersOnlyWhenAbsolute()
    {
        const KnownFolders folders = KnownFolders::fromEnvironment(
            {{"HOME", "/h"}, {"XDG_CACHE_HOME", "/var/cache/u"}, {"XDG_DATA_HOME", "relative/share"}});
        // The list is cache, config, data, state, in that order, with defaults under home for each
        // variable not given.
        QCOMPARE(folders.appDataFolders(),
                 QStringList({"/var/cache/u", "/h/.config", "/h/.local/share", "/h/.local/state"}));
        QCOMPARE(folders.homeTrashFiles(), QStringLiteral("/h/.local/share/Trash/files"));
        // The fourth entry is the data folder plus "/flatpak", so it follows XDG_DATA_HOME when
        // that is absolute, as the next check shows.
        QCOMPARE(folders.installedSoftwareFolders(),
                 QStringList({"/usr", "/opt", "/var/lib/flatpak", "/h/.local/share/flatpak", "/var/lib/snapd/snaps"}));
        const KnownFolders elsewhere = KnownFolders::fromEnvironment({{"HOME", "/h"}, {"XDG_DATA_HOME", "/data/h"}});
        QCOMPARE(elsewhere.installedSoftwareFolders().at(3), QStringLiteral("/data/h/flatpak"));
        QCOMPARE(elsewhere.homeTrash(), QStringLiteral("/data/h/Trash"));
    }

    void emptyHomeUsesPasswordDatabase_data()
    {
        // set tells apart an unset HOME (false) from a HOME that is set but empty (true); both
        // must fall back.
        QTest::addColumn<bool>("set");
        QTest::newRow("unset") << false;
        QTest::newRow("empty") << true;
    }
    void emptyHomeUsesPasswordDatabase()
    {
        QFETCH(bool, set);
        const struct passwd *entry = ::getpwuid(::getuid());
        // The test can only compare against the password database when it holds an absolute home
        // for this user.
        if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/')
            QSKIP("this user has no home in the password database");
        const QString expected = QString::fromLocal8Bit(entry->pw_dir);
        ScopedEnvironment environment;
        // nullopt removes HOME from the environment, while an empty byte array leaves it set to an
        // empty value.
        environment.set("HOME", set ? std::optional<QByteArray>(QByteArray()) : std::nullopt);
        // Three separate entry points must all agree on the fallback home.
        QCOMPARE(KnownFolders::userHome(), expected);
        QCOMPARE(LocalFiles::homePath(), expected);
        const KnownFolders folders = KnownFolders::fromEnvironment();
        QCOMPARE(folders.home(), expected);
        // A home of "/" joined naively with "/Music" would give "//Music", which this check rules
        // out.
        QVERIFY(!folders.userFolder(KnownFolders::UserFolder::Music).startsWith(QLatin1String("//")));
    }

    void overlapsMeasuredOnce()
    {
        TempFolder home;
        const QByteArray root = home.bytes();
        // "cachet" shares the text prefix "cache" but is a sibling folder, not one inside it.
        QVERIFY(RawFiles::makeFolder(root + "/cache") && RawFiles::makeFolder(root + "/cache/data")
                && RawFiles::makeFolder(root + "/cachet"));
        const QString base = home.path();
        // The nested "cache/data", the absent "missing" and "cache/" (the same folder as "cache")
        // are dropped, and the order of the rest is kept.
        QCOMPARE(KnownFolders::withoutOverlaps({base + "/cache", base + "/cache/data", base + "/cachet",
                                                base + "/missing", base + "/cache/"}),
                 QStringList({base + "/cache", base + "/cachet"}));
        // Containment is checked by whole path parts, so "/home/u2" is not inside "/home/u"
        // despite the shared prefix.
        QVERIFY(!KnownFolders::isSameOrInside(QStringLiteral("/home/u2/x"), QStringLiteral("/home/u")));
        QVERIFY(KnownFolders::isSameOrInside(QStringLiteral("/home/u/x"), QStringLiteral("/home/u")));
    }
};

QUILLMERE_TEST(KnownFoldersTest)
#include "tst_KnownFolders.moc"
