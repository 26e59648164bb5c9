/*
 * Checks where FreedesktopTrash sends items when bind mounts sit below a temporary root: a source
 * folder is bound into the home, and the home is bound at a second path. Each data row names an
 * item, the top whose Trash should take it and the Path= its record should hold. The test builds
 * the tree and makes the binds through a guard that detaches them on exit. It then checks the
 * detected mount top, claims and releases a slot, and moves the item. Last, it checks the item's
 * new place, its unchanged contents, its single record and that no home Trash appeared.
 */
#include "RawFiles.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/FreedesktopTrash.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"
#include "platform/TrashFolders.h"

#include <QTest>

#include <algorithm>
#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Bind mounts made below one folder for one test; every one is detached when the guard goes.
class BindMountsBelow
{
public:
    explicit BindMountsBelow(const QByteArray &root) : m_root(root) { }
    ~BindMountsBelow()
    {
        QByteArrayList points = MountBoundary::mountPointsAtOrBelow(m_root);
        // Descending order puts a path before any of its prefixes, so /r/home/bound is detached
        // before /r/home would be; with MNT_DETACH each mount is let go even while it is busy.
        std::sort(points.begin(), points.end(), [](const QByteArray &a, const QByteArray &b) { return a > b; });
        for (const QByteArray &point : std::as_const(points))
            ::umount2(point.constData(), MNT_DETACH);
    }
    BindMountsBelow(const BindMountsBelow &) = delete;
    BindMountsBelow &operator=(const BindMountsBelow &) = delete;

    // 0 or the errno.
    int bind(const QByteArray &from, const QByteArray &at)
    {
        // mount returns -1 and sets errno when it fails, for example when the process may not
        // mount; the caller turns that code into a skip.
        return ::mount(from.constData(), at.constData(), nullptr, MS_BIND, nullptr) == 0 ? 0 : errno;
    }

private:
    QByteArray m_root;
};

// Returns the percent-decoded text after the first Path= line, so Path=a%20b.txt gives "a b.txt";
// a record with no such line gives an empty array.
QByteArray trashInfoPath(const QByteArray &infoPath)
{
    for (const QByteArray &line : RawFiles::readFile(infoPath).split('\n')) {
        if (line.startsWith("Path="))
            return QByteArray::fromPercentEncoding(line.mid(5));
    }
    return {};
}

} // namespace

// A bind mount shows a folder of the home's file system somewhere else: its device is the home's, yet no rename
// crosses into or out of it, so its items go to the Trash at its own top.
class TrashBindMountTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A Trash at a mount's top records paths relative to that top, and the home Trash records
    // absolute ones. The source folder reached by its own path is no mount, so it goes to the home
    // Trash.
    void itemGoesToTheTrashARenameReaches_data()
    {
        QTest::addColumn<QByteArray>("item");     // below the fixture's root
        QTest::addColumn<QByteArray>("top");      // the Trash's top below the root; empty: the home Trash
        QTest::addColumn<QByteArray>("recorded"); // the Path= of its record, below the root when absolute
        QTest::newRow("file in a bind mount inside the home")
                << QByteArray("home/bound/sub/report \xe9.txt") << QByteArray("home/bound")
                << QByteArray("sub/report \xe9.txt");
        QTest::newRow("folder in a bind mount inside the home")
                << QByteArray("home/bound/sub") << QByteArray("home/bound") << QByteArray("sub");
        QTest::newRow("link in a bind mount inside the home")
                << QByteArray("home/bound/shortcut") << QByteArray("home/bound")
                << QByteArray("shortcut");
        QTest::newRow("file in a bind mount of the home itself")
                << QByteArray("alias/plain.txt") << QByteArray("alias") << QByteArray("plain.txt");
        QTest::newRow("file beside the bind mount")
                << QByteArray("home/plain.txt") << QByteArray() << QByteArray("/home/plain.txt");
        QTest::newRow("file in the mounted folder by its own path")
                << QByteArray("source/sub/inner.txt") << QByteArray()
                << QByteArray("/source/sub/inner.txt");
    }
    void itemGoesToTheTrashARenameReaches()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, top);
        QFETCH(QByteArray, recorded);
        const TempFolder folder;
        QVERIFY(folder.isValid());
        const QByteArray root = LocalFiles::canonicalPath(folder.bytes());
        const QByteArray home = root + "/home";
        QVERIFY(RawFiles::makeFolder(home) && RawFiles::makeFolder(home + "/bound"));
        QVERIFY(RawFiles::makeFolder(root + "/alias"));
        QVERIFY(RawFiles::makeFolder(root + "/source") && RawFiles::makeFolder(root + "/source/sub"));
        QVERIFY(RawFiles::writeFile(home + "/plain.txt", "on the home's mount"));
        QVERIFY(RawFiles::writeFile(root + "/source/sub/inner.txt", "inner"));
        QVERIFY(RawFiles::writeFile(root + "/source/sub/report \xe9.txt", "a report"));
        // The relative target resolves from whichever folder shows the link, so seen as
        // home/bound/shortcut it still names the bound copy of sub/inner.txt.
        QVERIFY(RawFiles::makeLink("sub/inner.txt", root + "/source/shortcut"));

        // Declared after folder, so it is destroyed first: the binds are detached before the
        // temporary tree is removed, and also when a QSKIP or a failed check returns early.
        BindMountsBelow mounts(root);
        const std::pair<QByteArray, QByteArray> binds[] = {{root + "/source", home + "/bound"}, {home, root + "/alias"}};
        for (const auto &[from, at] : binds) {
            if (const int error = mounts.bind(from, at))
                QSKIP(qPrintable(QStringLiteral("cannot bind mount here: %1").arg(qt_error_string(error))));
        }
        const QByteArray path = root + '/' + item;
        const auto before = RawFiles::snapshot(path);
        const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
        const QByteArray trashRoot =
                top.isEmpty() ? home + "/.local/share/Trash" : root + '/' + top + "/.Trash-" + uid;
        if (!top.isEmpty())
            QCOMPARE(TrashFolders::mountTopDirectory(path.left(path.lastIndexOf('/'))), root + '/' + top);

        FreedesktopTrash trash(FileName::decode(home));
        // An administrator's move is held to the same place: its slot is claimed in the same Trash.
        const TrashReservation reservation = trash.reserveTrashSlot(FileName::decode(path));
        QVERIFY2(reservation.ok, qPrintable(reservation.message));
        // Seven is the length of "/files/", so only the reserved slot's folder is compared, not
        // its name.
        QCOMPARE(FileName::encode(reservation.filesPath).left(trashRoot.size() + 7), trashRoot + "/files/");
        trash.releaseReservation(reservation);

        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(path));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        const QByteArray trashed = FileName::encode(outcome.trashedPath);
        QCOMPARE(trashed.left(trashed.lastIndexOf('/')), trashRoot + "/files");
        QVERIFY(!RawFiles::exists(path));
        QCOMPARE(RawFiles::snapshot(trashed), before);
        QCOMPARE(trashInfoPath(FileName::encode(outcome.infoPath)),
                 recorded.startsWith('/') ? root + recorded : recorded);
        // One record only: the released reservation leaves none behind.
        QCOMPARE(RawFiles::names(trashRoot + "/info").size(), 1);
        if (!top.isEmpty())
            QVERIFY(!RawFiles::exists(home + "/.local"));
    }
};

QUILLMERE_TEST(TrashBindMountTest)
#include "tst_TrashBindMount.moc"
