/*
 * Tests FileBrowserModel's places and bookmarks. The built-in places derive from HOME, from the
 * user-dirs file under the config folder, and from whether certain folders exist. User bookmarks
 * are added from the current folder, removed with every copy, stored in the settings list, and
 * loaded only when the stored value is a string list. Bookmark names are the path's last part, and
 * revealing a folder opens its raw bytes as a file URL through the UrlOpener instance.
 */
#include "FakeUrlOpener.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/FileBrowserModel.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"

#include <QSignalSpy>
#include <QTest>

class FileBrowserBookmarksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtinPlacesOfTheHome()
    {
        FixtureTree home;
        ScopedEnvironment environment;
        environment.set("HOME", FileName::encode(home.root()));
        // With XDG_CONFIG_HOME unset, the user-dirs file is read under HOME's .config, where it is
        // written below.
        environment.set("XDG_CONFIG_HOME", std::nullopt);
        const QString h = home.root();

        QList<BuiltinBookmark> expected{
            {"Home", "house.fill", h},
            {"Desktop", "desktopcomputer", h + "/Desktop"},
            {"Documents", "doc.fill", h + "/Documents"},
            {"Downloads", "arrow.down.circle.fill", h + "/Downloads"},
            {"Pictures", "photo.fill", h + "/Pictures"},
            {"Music", "music.note", h + "/Music"},
            {"Videos", "film.fill", h + "/Videos"},
        };
        // A Linux system has no applications folder; the row shows only where one is.
        if (FileStatus::of("/Applications").exists)
            expected.append({"Applications", "app.fill", "/Applications"});
        QCOMPARE(FileBrowserModel::builtinBookmarks(), expected);

        // The folders the user-dirs file names, in the user's language.
        home.file(".config/user-dirs.dirs",
                  QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                             "XDG_VIDEOS_DIR=\"/srv/filme\"\n"));
        const QList<BuiltinBookmark> localized = FileBrowserModel::builtinBookmarks();
        // Indexes 2, 4 and 6 are Documents, Pictures and Videos in the order expected above.
        QCOMPARE(localized.at(2), (BuiltinBookmark{"Documents", "doc.fill", h + "/Dokumente"}));
        QCOMPARE(localized.at(4), (BuiltinBookmark{"Pictures", "photo.fill", h + "/Bilder"}));
        QCOMPARE(localized.at(6), (BuiltinBookmark{"Videos", "film.fill", "/srv/filme"}));

        // The cloud folder row shows once something is at its path.
        home.folder("Library/Mobile Documents/com~apple~CloudDocs");
        // The cloud row is added last, after the applications row when that is present.
        const QList<BuiltinBookmark> withCloud = FileBrowserModel::builtinBookmarks();
        QCOMPARE(withCloud.size(), expected.size() + 1);
        QCOMPARE(withCloud.last(),
                 (BuiltinBookmark{"iCloud Drive", "icloud.fill", h + "/Library/Mobile Documents/com~apple~CloudDocs"}));
    }

    void addAndRemoveKeepTheStoredList()
    {
        TestSettings settings;
        FixtureTree tree;
        tree.folder("a");
        tree.folder("b");
        FileBrowserModel model;
        // The spy counts each change to the bookmark list.
        QSignalSpy changed(&model, &FileBrowserModel::bookmarksChanged);

        model.navigate(tree.path("a"), true);
        QVERIFY(PageListing::settled(model));
        QVERIFY(!model.isBookmarked(model.currentPath()));
        model.addCurrentBookmark();
        // Adding the same folder twice stores it once; the count of 3 below covers a, b and home.
        model.addCurrentBookmark();
        QVERIFY(model.isBookmarked(model.currentPath()));
        model.navigate(tree.path("b"), true);
        QVERIFY(PageListing::settled(model));
        QVERIFY(!model.isBookmarked(model.currentPath()));
        model.addCurrentBookmark();
        // The home folder may be a user bookmark as well as a built-in place.
        model.navigate(FileBrowserModel::homePath(), true);
        QVERIFY(PageListing::settled(model));
        model.addCurrentBookmark();

        // Bookmarks keep the order they were added in, and the settings hold the same list.
        const QStringList all{tree.path("a"), tree.path("b"), FileBrowserModel::homePath()};
        QCOMPARE(model.bookmarks(), all);
        QCOMPARE(settings.store().stringListValue(FileBrowserModel::BookmarksSetting), all);
        QCOMPARE(changed.count(), 3);

        model.removeBookmark(tree.path("a"));
        QCOMPARE(model.bookmarks(), QStringList({tree.path("b"), FileBrowserModel::homePath()}));
        QCOMPARE(settings.store().stringListValue(FileBrowserModel::BookmarksSetting), model.bookmarks());
        // Neither differing by a trailing slash nor by case is the same bookmark.
        QVERIFY(!model.isBookmarked(tree.path("b") + "/"));
        QVERIFY(!model.isBookmarked(tree.path("B")));
    }

    void loadReplacesOnlyWithAStoredList_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<QStringList>("loaded");
        // A stored list is loaded as stored, duplicates included.
        QTest::newRow("a list") << QVariant(QStringList{"/x", "/y", "/x"}) << QStringList{"/x", "/y", "/x"};
        QTest::newRow("an empty list") << QVariant(QStringList{}) << QStringList{};
        // A stored text rather than a list leaves the loaded bookmarks as they were.
        QTest::newRow("a text") << QVariant(QString("/x")) << QStringList{"/kept"};
        QTest::newRow("nothing") << QVariant() << QStringList{"/kept"};
    }
    void loadReplacesOnlyWithAStoredList()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, loaded);
        TestSettings settings;
        FileBrowserModel model;
        // Seeding and loading "/kept" first lets each row tell a replaced list from a kept one.
        settings.store().setStringList(FileBrowserModel::BookmarksSetting, {"/kept"});
        model.loadBookmarks();
        settings.store().remove(FileBrowserModel::BookmarksSetting);
        if (stored.typeId() == QMetaType::QStringList)
            settings.store().setStringList(FileBrowserModel::BookmarksSetting, stored.toStringList());
        else if (stored.isValid())
            settings.store().setString(FileBrowserModel::BookmarksSetting, stored.toString());

        model.loadBookmarks();
        QCOMPARE(model.bookmarks(), loaded);
    }

    void onAppearLoadsBookmarksFirst()
    {
        TestSettings settings;
        settings.store().setStringList(FileBrowserModel::BookmarksSetting, {"/stored"});
        FileBrowserModel model;
        // A new model has no bookmarks until onAppearLoad reads them.
        QVERIFY(model.bookmarks().isEmpty());
        model.onAppearLoad();
        QVERIFY(PageListing::settled(model));
        QCOMPARE(model.bookmarks(), QStringList{"/stored"});
    }

    void removingADuplicatedBookmarkRemovesEveryCopy()
    {
        TestSettings settings;
        // The stored list holds "/x" twice.
        settings.store().setStringList(FileBrowserModel::BookmarksSetting, {"/x", "/y", "/x"});
        FileBrowserModel model;
        model.loadBookmarks();
        model.removeBookmark("/x");
        QCOMPARE(model.bookmarks(), QStringList{"/y"});
        // Removing a path that is not bookmarked leaves the stored list as it was.
        model.removeBookmark("/not-there");
        QCOMPARE(settings.store().stringListValue(FileBrowserModel::BookmarksSetting), QStringList{"/y"});
    }

    void bookmarkNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // The root is named "/" and a trailing slash is ignored.
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("folder") << "/home/ann/Projects"
                                << "Projects";
        QTest::newRow("trailing slash") << "/home/ann/Projects/"
                                        << "Projects";
    }
    void bookmarkNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(FileBrowserModel::bookmarkName(path), name);
    }

    void revealOpensTheFolderByItsBytes()
    {
        FakeUrlOpener opener;
        // The fake opener is installed globally for the two calls and unset right after.
        UrlOpener::setInstance(&opener);
        FileBrowserModel::revealFolder("/tmp/a folder");
        FileBrowserModel::revealFolder(FixtureTree::rawName("/tmp/caf\xe9"));
        UrlOpener::setInstance(nullptr);

        QCOMPARE(opener.openedUrls().size(), 2);
        QCOMPARE(opener.openedUrls().at(0).toLocalFile(), "/tmp/a folder");
        // The name's raw byte is percent-encoded as %E9 in the URL, not re-encoded as text.
        QCOMPARE(opener.openedUrls().at(1).toEncoded(), QByteArray("file:///tmp/caf%E9"));
    }
};

QUILLMERE_TEST(FileBrowserBookmarksTest)
#include "tst_FileBrowserBookmarks.moc"
