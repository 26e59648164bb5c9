// A cleanup category acts only inside its own folder: one that a link or a mount leads into the user's own files
// (Documents here) lists, moves and deletes nothing there and says where it leads, the Trash's files/ included, while a
// cache kept in another place of caches (a folder, a RAM disk) is measured and cleaned as before. The cases make real
// tmpfs and bind mounts, and skip where mounting is refused.

#include "RealCleanupHome.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

const QStringList Documents{"report.pdf", "notes/a.txt", "google-chrome/Default/Cache/data_1"};

} // namespace

class CleanupFolderLeadsTest : public QObject
{
    Q_OBJECT

private:
    // Puts at relative (below the home) a link to target, or target bind-mounted; what was there is set aside.
    static int leadTo(RealCleanupHome &home, TestMounts &mounts, const QString &relative, const QString &target,
                      bool bind)
    {
        const QString at = home.path(relative);
        if (bind)
            return mounts.bind(FileName::encode(target), FileName::encode(home.tree.folder(relative)));
        if (QFileInfo::exists(at) && !QDir().rename(at, at + ".before"))
            return EIO;
        return home.tree.link(relative, target).isEmpty() ? EIO : 0;
    }

private Q_SLOTS:
    void aCategoryFolderLeadingIntoTheUsersFilesTakesNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder"); // below the home, made to lead into Documents
        QTest::addColumn<bool>("bind");
        QTest::addColumn<QString>("line");
        const QString cleaned = QStringLiteral(", which holds your own files: nothing there is cleaned");
        QTest::newRow("a browser cache linked to Documents")
            << "browser-cache"
            << ".cache/google-chrome" << false << "~/.cache/google-chrome leads to ~/Documents" + cleaned;
        QTest::newRow("a browser cache bind-mounted from Documents")
            << "browser-cache"
            << ".cache/google-chrome" << true << "~/.cache/google-chrome leads to ~/Documents" + cleaned;
        QTest::newRow("the cache home linked to Documents")
            << "browser-cache"
            << ".cache" << false << "~/.cache/google-chrome leads to ~/Documents/google-chrome" + cleaned;
        QTest::newRow("the Trash's files linked to Documents")
            << "trash"
            << ".local/share/Trash/files" << false << "~/.local/share/Trash/files leads to ~/Documents" + cleaned;
        QTest::newRow("the Trash's files bind-mounted from Documents")
            << "trash"
            << ".local/share/Trash/files" << true << "~/.local/share/Trash/files leads to ~/Documents" + cleaned;
    }
    void aCategoryFolderLeadingIntoTheUsersFilesTakesNothing()
    {
        QFETCH(QString, id);
        QFETCH(QString, folder);
        QFETCH(bool, bind);
        QFETCH(QString, line);
        RealCleanupHome home;
        TestMounts mounts(FileName::encode(home.tree.root()));
        QStringList documents;
        for (int i = 0; i < Documents.size(); ++i)
            documents.append(home.tree.file("Documents/" + Documents.at(i), 20000 + 1000 * i));
        // The Trash holds an item of its own, with a record old enough for an emptying to take.
        home.tree.file(".local/share/Trash/files/kept.txt", 3000);
        const QString record =
            home.tree.file(".local/share/Trash/info/kept.txt.trashinfo", QByteArray("[Trash Info]\nPath=/kept.txt\n"));
        QVERIFY(RealCleanupHome::setModified(record, home.now.addDays(-2)));
        if (const int failed = leadTo(home, mounts, folder, home.path("Documents"), bind))
            QSKIP(mounts.why().isEmpty() ? std::strerror(failed) : mounts.why().constData());

        const std::optional<CleanupCategory> row = home.row(id);
        QVERIFY(row);
        QCOMPARE(row->elsewhere, QStringList{line});
        QCOMPARE(row->size, 0);
        QCOMPARE(row->fileCount, 0);
        QVERIFY(row->offersNothing());
        QVERIFY(home.preview(*row).isEmpty());

        const CleaningRun::Result result = home.clean({*row});
        QCOMPARE(result.removedCount, 0);
        QCOMPARE(result.failedCount, 0);
        QCOMPARE(result.bytesRemoved, 0);
        for (const QString &document : std::as_const(documents))
            QVERIFY2(FixtureTree::exists(document), qPrintable(document));
        QVERIFY(FixtureTree::exists(record));
    }

    void aCacheLeadingToAPlaceOfCachesIsCleaned_data()
    {
        QTest::addColumn<QString>("ramDisk"); // below the home, where a tmpfs is mounted; empty: none
        QTest::addColumn<QString>("cacheHome"); // below the home, where .cache leads; empty: .cache itself
        QTest::newRow("the cache home a link to a folder of caches") << ""
                                                                     << "var/cache-of-user";
        QTest::newRow("the cache home a link to a RAM disk") << "ramdisk"
                                                             << "ramdisk/cache";
        QTest::newRow("a cache folder on a RAM disk of its own") << ".cache/google-chrome"
                                                                 << "";
    }
    void aCacheLeadingToAPlaceOfCachesIsCleaned()
    {
        QFETCH(QString, ramDisk);
        QFETCH(QString, cacheHome);
        RealCleanupHome home;
        TestMounts mounts(FileName::encode(home.tree.root()));
        if (!ramDisk.isEmpty() && mounts.tmpfs(FileName::encode(home.tree.folder(ramDisk)), "size=16m") != 0)
            QSKIP(mounts.why().constData());
        const QString cache = cacheHome.isEmpty() ? home.path(".cache") : home.tree.folder(cacheHome);
        if (!cacheHome.isEmpty())
            QVERIFY(leadTo(home, mounts, ".cache", cache, false) == 0);
        const QStringList files{"Default/Cache/data_1", "Local State"};
        const QString top = cache + "/google-chrome";
        for (int i = 0; i < files.size(); ++i)
            QVERIFY(
                !home.tree.file(top.mid(home.tree.root().size() + 1) + u'/' + files.at(i), 40000 + 1000 * i).isEmpty());
        const qint64 held = DuReference::total({top + "/Default", top + "/Local State"});

        const std::optional<CleanupCategory> row = home.row("browser-cache");
        QVERIFY(row);
        QVERIFY(row->elsewhere.isEmpty());
        QCOMPARE(row->size, held);
        QCOMPARE(row->fileCount, files.size());
        const CleaningRun::Result result = home.clean({*row});
        QVERIFY2(result.success(), RealCleanupHome::failures(result).constData());
        QCOMPARE(result.removedCount, files.size());
        QCOMPARE(result.bytesRemoved, held);
        QCOMPARE(RealCleanupHome::entriesOf(top, {".Trash-0"}), QStringList());
    }
};

QUILLMERE_TEST(CleanupFolderLeadsTest)
#include "tst_CleanupFolderLeads.moc"
