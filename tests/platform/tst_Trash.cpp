/*
 * Checks FreedesktopTrash, which moves an item into the files folder of the home Trash and writes
 * a matching .trashinfo record in the info folder, against real folders under a temporary home.
 * Each test gets fresh home and item folders from init, and cleanup removes them, so no test sees
 * another test's Trash. RawFiles works on raw byte paths and FileName converts them to and from
 * the QString paths the trash takes, so names that are not valid UTF-8 are covered too.
 * EnvironmentGuard and NoRoomToWrite change process-wide state for one test and restore it when
 * destroyed. Further tests cover name clashes, refusals, reservations, cleanup after a failed move
 * and replacing Trash::instance().
 */
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "RawFiles.h"
#include "TempFolder.h"
#include "TestRegistry.h"
#include "TrashFixture.h"
#include "Unprivileged.h"

#include "platform/FileName.h"
#include "platform/FreedesktopTrash.h"
#include "platform/ItemIdentity.h"

#include <QDateTime>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TrashFixture;

namespace {

// Sets environment variables and the working folder for one test and puts them back afterwards.
class EnvironmentGuard
{
public:
    EnvironmentGuard()
    {
        // getcwd with a null buffer and size 0 allocates the buffer itself, so it is freed once
        // copied.
        char *cwd = ::getcwd(nullptr, 0);
        m_cwd = cwd;
        std::free(cwd);
    }
    ~EnvironmentGuard()
    {
        // A saved nullopt means the variable was unset before the test, so it is unset again
        // rather than set to an empty value.
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
        // Tests chdir into a temporary folder; returning here lets that folder be removed and
        // keeps later tests off it.
        if (::chdir(m_cwd.constData()) != 0)
            qWarning("could not return to the working folder");
    }
    void set(const QByteArray &name, const std::optional<QByteArray> &value)
    {
        // Only the first set for a name records the original value, so a name set twice is still
        // restored to what it was before the test.
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                              : std::nullopt);
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }

private:
    QByteArray m_cwd;
    // Name to value before the first set; nullopt marks a variable that was unset.
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

// While it lives, no file of this process grows past its first byte: a write fails with EFBIG, as on a full disk.
class NoRoomToWrite
{
public:
    NoRoomToWrite()
    {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_limit) == 0;
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
        // process.
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit drops to zero and the hard limit keeps its value, so the destructor
        // can raise the soft limit again without privilege.
        const rlimit none{0, m_limit.rlim_max};
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    // Restores both the limit and the handler even when setup failed, which puts back the values
    // read at construction.
    ~NoRoomToWrite()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        ::signal(SIGXFSZ, m_handler);
    }
    // Copying would restore the limit and the handler twice, possibly after another guard had
    // changed them.
    NoRoomToWrite(const NoRoomToWrite &) = delete;
    NoRoomToWrite &operator=(const NoRoomToWrite &) = delete;

    // False when the limit could not be read or set; the disk is then not full and the test must
    // not go on.
    bool isValid() const { return m_ok; }

private:
    rlimit m_limit{};
    sighandler_t m_handler = SIG_DFL;
    bool m_ok = false;
};

} // namespace

class TrashTest : public QObject
{
    Q_OBJECT

private:
    // Both folders are made anew for each test by init and removed by cleanup.
    std::unique_ptr<TempFolder> m_home;
    std::unique_ptr<TempFolder> m_items;

    QByteArray home() const { return m_home->bytes(); }
    QByteArray items() const { return m_items->bytes(); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempFolder>();
        m_items = std::make_unique<TempFolder>();
        QVERIFY(m_home->isValid() && m_items->isValid());
    }
    void cleanup()
    {
        m_home.reset();
        m_items.reset();
    }

    void trashesItem_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("file") << QByteArray("report.txt") << QByteArray("file");
        QTest::newRow("folder") << QByteArray("Projects") << QByteArray("folder");
        QTest::newRow("dangling symbolic link") << QByteArray("shortcut") << QByteArray("link");
        QTest::newRow("spaces, quotes and percent")
                << QByteArray("it's a \"draft\" 100% done.txt") << QByteArray("file");
        QTest::newRow("reserved characters") << QByteArray("a+b#c?d&e=f;g[1].txt") << QByteArray("file");
        // These bytes do not decode cleanly, so this row checks that the raw name survives the
        // round trip through FileName.
        QTest::newRow("undecodable bytes") << QByteArray("caf\xe9 \xff\xfe.txt") << QByteArray("file");
        // 251 bytes plus .txt makes a 255-byte name.
        QTest::newRow("longest name") << QByteArray(251, 'n') + ".txt" << QByteArray("file");
    }
    void trashesItem()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, kind);
        const QByteArray path = items() + '/' + name;
        if (kind == "file") {
            QVERIFY(RawFiles::writeFile(path, "contents of " + name));
        } else if (kind == "folder") {
            QVERIFY(RawFiles::makeFolder(path));
            QVERIFY(RawFiles::writeFile(path + "/inside \xe9.txt", "inner"));
        } else {
            QVERIFY(RawFiles::makeLink("nowhere/" + name, path));
        }
        // The snapshot taken before the move lets the fixture check afterwards that what arrived
        // in the Trash is the same item.
        const auto before = RawFiles::snapshot(path);

        FreedesktopTrash trash(m_home->path());
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(path));
        const QString root = m_home->path() + QStringLiteral("/.local/share/Trash");
        verifyTrashed(outcome, path, root, path, before);
        // verifyTrashed reports problems by failing the test, not by returning, so the further
        // comparisons are skipped once it has failed.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(trash.homeTrashFilesPath(), root + QStringLiteral("/files"));
        QCOMPARE(trash.homeTrashInfoPath(), root + QStringLiteral("/info"));
        // A name near the length limit may be cut to leave room in its record's name, so only
        // shorter names must arrive unchanged.
        if (name.size() < 200)
            QCOMPARE(lastName(outcome.trashedPath), name);
    }

    void sameNameTwiceKeepsBoth()
    {
        QVERIFY(RawFiles::makeFolder(items() + "/a"));
        QVERIFY(RawFiles::makeFolder(items() + "/b"));
        QVERIFY(RawFiles::writeFile(items() + "/a/notes.txt", "first"));
        QVERIFY(RawFiles::writeFile(items() + "/b/notes.txt", "second"));
        FreedesktopTrash trash(m_home->path());

        const TrashOutcome first = trash.moveToTrash(FileName::decode(items() + "/a/notes.txt"));
        const TrashOutcome second = trash.moveToTrash(FileName::decode(items() + "/b/notes.txt"));
        QVERIFY(first.ok && second.ok);
        // The second item of the same name gets both a different files entry and a different
        // .trashinfo, and neither overwrites the first.
        QVERIFY(first.trashedPath != second.trashedPath);
        QVERIFY(first.infoPath != second.infoPath);
        QCOMPARE(RawFiles::readFile(FileName::encode(first.trashedPath)), QByteArray("first"));
        QCOMPARE(RawFiles::readFile(FileName::encode(second.trashedPath)), QByteArray("second"));
        // The Path key is stored percent-encoded; decoded, each record names its own original
        // folder.
        QCOMPARE(QByteArray::fromPercentEncoding(readInfo(first.infoPath).value("Path")), items() + "/a/notes.txt");
        QCOMPARE(QByteArray::fromPercentEncoding(readInfo(second.infoPath).value("Path")), items() + "/b/notes.txt");
    }

    void sameLongNameKeepsAReadableStem_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("stem");
        // 250 bytes: the second copy's " 2" does not fit beside ".trashinfo" without cutting the name.
        QTest::newRow("UTF-8, cut between characters") << QByteArray(125, '\xc3').replace("\xc3", "\xc3\xa9")
                                                        << QByteArray(121, '\xc3').replace("\xc3", "\xc3\xa9");
        // 250 bytes plus " 2" and ".trashinfo" is 262, seven over a 255-byte name, so 243 bytes
        // remain; with no character start to back up to, the whole 243 is kept.
        QTest::newRow("not UTF-8, bytes that read as continuations")
                << QByteArray(250, '\xa9') << QByteArray(243, '\xa9');
    }
    void sameLongNameKeepsAReadableStem()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, stem);
        QVERIFY(RawFiles::makeFolder(items() + "/a") && RawFiles::makeFolder(items() + "/b"));
        QVERIFY(RawFiles::writeFile(items() + "/a/" + name, "first"));
        QVERIFY(RawFiles::writeFile(items() + "/b/" + name, "second"));
        FreedesktopTrash trash(m_home->path());

        const TrashOutcome first = trash.moveToTrash(FileName::decode(items() + "/a/" + name));
        const TrashOutcome second = trash.moveToTrash(FileName::decode(items() + "/b/" + name));
        QVERIFY2(first.ok && second.ok, qPrintable(first.message + second.message));
        // In the UTF-8 row the name is 125 two-byte sequences; cutting at 243 would split one, so
        // the stem keeps 121 sequences, 242 bytes.
        QCOMPARE(lastName(second.trashedPath), stem + " 2");
        QCOMPARE(RawFiles::readFile(FileName::encode(second.trashedPath)), QByteArray("second"));
    }

    // Past ten thousand items of one name the Trash still takes more, and the next of that name starts
    // from the last one claimed instead of probing every taken name again.
    void crowdedNameNeverRunsOut()
    {
        // The Trash is built by hand with records for the plain name and for suffixes 2 through
        // 10000, so 10000 names of thumbs are already taken.
        const QByteArray info = m_home->bytes() + "/.local/share/Trash/info";
        QVERIFY(RawFiles::makeFolder(m_home->bytes() + "/.local") && RawFiles::makeFolder(m_home->bytes() + "/.local/share")
                && RawFiles::makeFolder(m_home->bytes() + "/.local/share/Trash")
                && RawFiles::makeFolder(info) && RawFiles::makeFolder(m_home->bytes() + "/.local/share/Trash/files"));
        QVERIFY(RawFiles::writeFile(info + "/thumbs.trashinfo", "[Trash Info]\n"));
        for (int i = 2; i <= 10000; ++i)
            QVERIFY(RawFiles::writeFile(info + "/thumbs " + QByteArray::number(i) + ".trashinfo", "[Trash Info]\n"));
        FreedesktopTrash trash(m_home->path());

        QList<qint64> suffixes;
        for (int i = 0; i < 3; ++i) {
            const QByteArray folder = items() + '/' + QByteArray::number(i);
            QVERIFY(RawFiles::makeFolder(folder) && RawFiles::makeFolder(folder + "/thumbs"));
            const TrashOutcome outcome = trash.moveToTrash(FileName::decode(folder + "/thumbs"));
            QVERIFY2(outcome.ok, qPrintable(outcome.message));
            const QByteArray name = lastName(outcome.trashedPath);
            QVERIFY2(name.startsWith("thumbs "), name.constData());
            bool number = false;
            // mid(7) skips the seven bytes of the thumbs prefix and its space, leaving the suffix
            // number.
            suffixes.append(name.mid(7).toLongLong(&number));
            QVERIFY(number);
            QVERIFY(!RawFiles::exists(folder + "/thumbs"));
        }
        // The first claim must land past every taken suffix, and the next two must follow it one
        // by one.
        QVERIFY(suffixes.at(0) > 10000);
        QCOMPARE(suffixes.at(1), suffixes.at(0) + 1);
        QCOMPARE(suffixes.at(2), suffixes.at(1) + 1);
    }

    void refusesTheTrashAndWhatHoldsOrLiesInIt_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::newRow("info folder") << QByteArray("Trash/info");
        QTest::newRow("files folder") << QByteArray("Trash/files");
        QTest::newRow("the Trash") << QByteArray("Trash");
        QTest::newRow("a .trashinfo") << QByteArray("Trash/info/old.txt.trashinfo");
        QTest::newRow("an item in the Trash") << QByteArray("Trash/files/old.txt");
        // An empty item names the share folder itself, which holds the Trash rather than lying in
        // it.
        QTest::newRow("a folder holding the Trash") << QByteArray("");
        // A link to the share folder reaches an item in the Trash by another path, and that must
        // be refused as well.
        QTest::newRow("an item in the Trash reached through a link") << QByteArray("link:Trash/files/old.txt");
    }
    void refusesTheTrashAndWhatHoldsOrLiesInIt()
    {
        QFETCH(QByteArray, item);
        const QByteArray share = home() + "/.local/share";
        QVERIFY(RawFiles::makeFolder(home() + "/.local") && RawFiles::makeFolder(share));
        QVERIFY(RawFiles::writeFile(items() + "/old.txt", "trashed earlier"));
        FreedesktopTrash trash(m_home->path());
        // A first item is trashed so that the rows naming old.txt in files and info point at real
        // entries.
        QVERIFY(trash.moveToTrash(FileName::decode(items() + "/old.txt")).ok);
        // The whole home is snapshotted, so any change anywhere in the Trash by a refused move
        // fails the test.
        const auto before = RawFiles::snapshot(home());

        QByteArray path = item.isEmpty() ? share : share + '/' + item;
        if (item.startsWith("link:")) {
            QVERIFY(RawFiles::makeLink(share, items() + "/link"));
            path = items() + "/link/" + item.mid(5);
        }
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(path));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.errorCode, EINVAL);
        // The message tells whether the item is part of the Trash or holds the Trash.
        QCOMPARE(outcome.message, item.isEmpty() ? QStringLiteral("the Trash is inside it")
                                                  : QStringLiteral("it is part of the Trash"));
        QCOMPARE(RawFiles::snapshot(home()), before);
    }

    void strayItemInTrashIsKept()
    {
        // An item in files/ without its .trashinfo (left by another program) still owns its name.
        const QByteArray files = home() + "/.local/share/Trash/files";
        QVERIFY(RawFiles::makeFolder(home() + "/.local") && RawFiles::makeFolder(home() + "/.local/share"));
        QVERIFY(RawFiles::makeFolder(home() + "/.local/share/Trash") && RawFiles::makeFolder(files));
        QVERIFY(RawFiles::writeFile(files + "/notes.txt", "stray"));
        QVERIFY(RawFiles::writeFile(items() + "/notes.txt", "mine"));

        FreedesktopTrash trash(m_home->path());
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(items() + "/notes.txt"));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        // The stray item keeps its name and content; the new item is put under another name beside
        // it.
        QVERIFY(outcome.trashedPath != FileName::decode(files + "/notes.txt"));
        QCOMPARE(RawFiles::readFile(files + "/notes.txt"), QByteArray("stray"));
        QCOMPARE(RawFiles::readFile(FileName::encode(outcome.trashedPath)), QByteArray("mine"));
        // The name it tried first was given back.
        QCOMPARE(RawFiles::names(home() + "/.local/share/Trash/info"), QList<QByteArray>{lastName(outcome.infoPath)});
    }

    void followsATrashReplacedBetweenMoves()
    {
        // The Trash's folder is kept open between moves: each move must still use the folder the path names.
        const QByteArray root = home() + "/.local/share/Trash";
        for (const char *name : {"a", "b", "c", "d"})
            QVERIFY(RawFiles::writeFile(items() + '/' + name, name));
        FreedesktopTrash trash(m_home->path());
        QVERIFY(trash.moveToTrash(FileName::decode(items() + "/a")).ok);

        // Moved aside: the next move makes a new Trash.
        QCOMPARE(::rename(root.constData(), (root + ".aside").constData()), 0);
        TrashOutcome moved = trash.moveToTrash(FileName::decode(items() + "/b"));
        QVERIFY2(moved.ok, qPrintable(moved.message));
        QCOMPARE(moved.trashedPath, FileName::decode(root + "/files/b"));

        // Only its info/ gone: made again.
        QVERIFY(TempFolder::removeTree(root + "/info"));
        moved = trash.moveToTrash(FileName::decode(items() + "/c"));
        QVERIFY2(moved.ok, qPrintable(moved.message));
        // A Trash whose info folder is gone gets it made again on the next move.
        QVERIFY(RawFiles::exists(root + "/info/c.trashinfo"));

        // Swapped for another folder at once.
        QCOMPARE(::rename(root.constData(), (root + ".second").constData()), 0);
        QVERIFY(RawFiles::makeFolder(root, 0700) && RawFiles::makeFolder(root + "/files", 0700)
                && RawFiles::makeFolder(root + "/info", 0700));
        moved = trash.moveToTrash(FileName::decode(items() + "/d"));
        QVERIFY2(moved.ok, qPrintable(moved.message));
        QCOMPARE(moved.trashedPath, FileName::decode(root + "/files/d"));
        // Each item stays in the folder that was the Trash at the time: a in the first one moved
        // aside, b and c in the second.
        QCOMPARE(RawFiles::names(root + ".aside/files"), QList<QByteArray>{"a"});
        QCOMPARE(RawFiles::names(root + ".second/files"), (QList<QByteArray>{"b", "c"}));
        // The replacement folder is recognised as the Trash itself, so its own items are refused.
        const TrashOutcome inside = trash.moveToTrash(FileName::decode(root + "/files/d"));
        QVERIFY(!inside.ok);
        QVERIFY(inside.message.contains(QStringLiteral("it is part of the Trash")));
    }

    void createsDataFolderInsideHome_data()
    {
        // "HOME/" stands for the test's home folder; a null value unsets the variable.
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QByteArray>("trashRoot");
        QTest::newRow("XDG_DATA_HOME unset") << QByteArray() << QByteArray(".local/share/Trash");
        QTest::newRow("XDG_DATA_HOME empty") << QByteArray("") << QByteArray(".local/share/Trash");
        QTest::newRow("XDG_DATA_HOME relative is ignored")
                << QByteArray("relative/data") << QByteArray(".local/share/Trash");
        // An absolute data home puts the Trash directly under it, not under .local/share.
        QTest::newRow("XDG_DATA_HOME absolute") << QByteArray("HOME/my data") << QByteArray("my data/Trash");
    }
    void createsDataFolderInsideHome()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, trashRoot);
        TempFolder workingFolder;
        // Declared after the working folder, the guard is destroyed first, so the process leaves
        // that folder before it is removed.
        EnvironmentGuard environment;
        environment.set("HOME", home());
        if (dataHome.startsWith("HOME/"))
            dataHome = home() + dataHome.mid(4);
        // A null value unsets the variable, while an empty value leaves it set but empty; both
        // rows must fall back to .local/share.
        environment.set("XDG_DATA_HOME", dataHome.isNull() ? std::nullopt : std::optional(dataHome));
        // Working inside a fresh folder shows whether a relative data home would create anything
        // relative to it.
        QCOMPARE(::chdir(workingFolder.bytes().constData()), 0);
        QVERIFY(RawFiles::writeFile(items() + "/file", "x"));

        FreedesktopTrash trash;
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(items() + "/file"));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        const QByteArray root = home() + '/' + trashRoot;
        QCOMPARE(outcome.trashedPath, FileName::decode(root + "/files/file"));
        // Every folder the trash had to make, including the share folder above the Trash, is made
        // with mode 0700.
        for (const QByteArray &folder : {root, root + "/files", root + "/info", parentOf(root)})
            QCOMPARE(RawFiles::mode(folder), 0700);
        QVERIFY(RawFiles::names(workingFolder.bytes()).isEmpty());
    }

    // HOME unset: the home Trash of the user's home in the password database, never one relative to the
    // working folder. Only the path is checked, so the real home is left alone.
    void noHomeVariableUsesThePasswordDatabaseHome()
    {
        TempFolder workingFolder;
        EnvironmentGuard environment;
        environment.set("HOME", std::nullopt);
        environment.set("XDG_DATA_HOME", std::nullopt);
        QCOMPARE(::chdir(workingFolder.bytes().constData()), 0);
        const struct passwd *entry = ::getpwuid(::getuid());
        if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/')
            QSKIP("this user has no home in the password database");
        // A home of / becomes empty so the expected path does not start with two slashes.
        const QByteArray home = QByteArray(entry->pw_dir) == "/" ? QByteArray() : QByteArray(entry->pw_dir);

        FreedesktopTrash trash;
        // Only the path is compared, so nothing is created in the real home.
        QCOMPARE(trash.homeTrashFilesPath(), FileName::decode(home + "/.local/share/Trash/files"));
        QVERIFY(RawFiles::names(workingFolder.bytes()).isEmpty());
    }

    void missingItemFails_data()
    {
        QTest::addColumn<QByteArray>("relative");
        QTest::newRow("missing item") << QByteArray("gone.txt");
        QTest::newRow("missing folder") << QByteArray("gone/also gone.txt");
    }
    void missingItemFails()
    {
        QFETCH(QByteArray, relative);
        FreedesktopTrash trash(m_home->path());
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(items() + '/' + relative));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.errorCode, ENOENT);
        QVERIFY(!outcome.message.isEmpty());
        QVERIFY(outcome.trashedPath.isEmpty());
        // A failed move leaves the home untouched: no Trash folders are made for an item that is
        // not there.
        QVERIFY(RawFiles::names(home()).isEmpty());
    }

    void reservationsAreDistinct()
    {
        FreedesktopTrash trash(m_home->path());
        const QString original = QStringLiteral("/srv/shared data/report.txt");
        // A reservation writes the record at once but leaves its files entry free, which the loop
        // below checks.
        const TrashReservation first = trash.reserveTrashSlot(original);
        const TrashReservation second = trash.reserveTrashSlot(original);
        QVERIFY2(first.ok && second.ok, qPrintable(first.message + second.message));
        QVERIFY(first.filesPath != second.filesPath);
        for (const TrashReservation &reservation : {first, second}) {
            QCOMPARE(parentOf(reservation.filesPath), trash.homeTrashFilesPath());
            QVERIFY(!RawFiles::exists(FileName::encode(reservation.filesPath)));
            QCOMPARE(QByteArray::fromPercentEncoding(readInfo(reservation.infoPath).value("Path")),
                     FileName::encode(original));
        }

        trash.releaseReservation(first);
        // Releasing the first reservation removes only its record; the second stays.
        QVERIFY(!RawFiles::exists(FileName::encode(first.infoPath)));
        QVERIFY(RawFiles::exists(FileName::encode(second.infoPath)));

        // Only a .trashinfo of the home Trash is ever removed.
        QVERIFY(RawFiles::writeFile(items() + "/other.trashinfo", "keep"));
        TrashReservation foreign = second;
        foreign.infoPath = FileName::decode(items() + "/other.trashinfo");
        // A reservation whose info path points outside the home Trash's info folder removes
        // nothing.
        trash.releaseReservation(foreign);
        QVERIFY(RawFiles::exists(items() + "/other.trashinfo"));
    }

    // A name that holds an item when it is given back (the administrator's move went through after all)
    // keeps its record: an item in the Trash without its .trashinfo could never be put back.
    void releasedNameHoldingAnItemKeepsItsRecord()
    {
        FreedesktopTrash trash(m_home->path());
        const TrashReservation filled = trash.reserveTrashSlot(FileName::decode(items() + "/report.txt"));
        QVERIFY2(filled.ok, qPrintable(filled.message));
        // Writing at the reserved name stands for a move that went through after all.
        QVERIFY(RawFiles::writeFile(FileName::encode(filled.filesPath), "moved"));

        trash.releaseReservation(filled);
        QVERIFY(RawFiles::exists(FileName::encode(filled.infoPath)));
        QCOMPARE(RawFiles::readFile(FileName::encode(filled.filesPath)), QByteArray("moved"));
    }

    // Every way a move can fail once its .trashinfo exists takes that .trashinfo back, and the item stays.
    void failedMoveLeavesNoRecord_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("errorCode");
        // With no room to write, writing the record fails with EFBIG.
        QTest::newRow("record cannot be written") << QByteArray("full disk") << int(EFBIG);
        QTest::newRow("files folder refuses the item") << QByteArray("read-only files") << int(EACCES);
        QTest::newRow("files folder missing and cannot be made") << QByteArray("no files") << int(EACCES);
    }
    void failedMoveLeavesNoRecord()
    {
        QFETCH(QByteArray, fault);
        QFETCH(int, errorCode);
        const QByteArray root = home() + "/.local/share/Trash";
        QVERIFY(RawFiles::makeFolder(home() + "/.local") && RawFiles::makeFolder(home() + "/.local/share")
                && RawFiles::makeFolder(root, 0700) && RawFiles::makeFolder(root + "/info", 0700));
        if (fault == "read-only files")
            QVERIFY(RawFiles::makeFolder(root + "/files", 0500));
        // The Trash folder made read-only means the missing files folder cannot be created.
        if (fault == "no files")
            QCOMPARE(::chmod(root.constData(), 0500), 0);
        QVERIFY(RawFiles::makeFolder(items() + "/folder"));
        QVERIFY(RawFiles::writeFile(items() + "/folder/notes.txt", "stays"));
        // Read-only folders bite only an ordinary user.
        QVERIFY(Unprivileged::handOver(home()) && Unprivileged::handOver(items()));
        const auto before = RawFiles::snapshot(items());

        // The lambda returns an empty array when the failure was the expected one and a
        // description otherwise; ran.ran false means it could not run at all, and the test is
        // skipped.
        const Unprivileged::Outcome ran = Unprivileged::run([&]() -> QByteArray {
            // The limit is set only for the full-disk row and holds exactly while moveToTrash
            // runs, then the optional's destruction lifts it.
            std::optional<NoRoomToWrite> full;
            if (fault == "full disk" && !full.emplace().isValid())
                return "the file size limit could not be set";
            const TrashOutcome outcome =
                    FreedesktopTrash(m_home->path()).moveToTrash(FileName::decode(items() + "/folder"));
            if (outcome.ok)
                return "moved";
            // A failed move must report the expected code and a message and leave no info path.
            if (outcome.errorCode != errorCode || outcome.message.isEmpty() || !outcome.infoPath.isEmpty())
                return "failed with " + QByteArray::number(outcome.errorCode) + ": " + outcome.message.toUtf8();
            return {};
        });
        ::chmod(root.constData(), 0700);
        ::chmod((root + "/files").constData(), 0700);
        if (!ran.ran)
            QSKIP(ran.why.constData());
        QVERIFY2(ran.failure.isEmpty(), ran.failure.constData());
        // Whatever the failure, no .trashinfo is left behind and the item folder is unchanged.
        QVERIFY(RawFiles::names(root + "/info").isEmpty());
        QCOMPARE(RawFiles::snapshot(items()), before);
    }

    void movesOnlyTheExpectedItem_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<int>("errorCode"); // 0: moved
        QTest::newRow("file as scanned") << QByteArray("none") << 0;
        // A folder that gained an entry since the scan still counts as the scanned item and is
        // moved.
        QTest::newRow("folder with a new entry") << QByteArray("add entry") << 0;
        // The new file has the same 7-byte size and the same modification time as the scanned one,
        // so only what the identity records beyond size and time tells them apart.
        QTest::newRow("file replaced by one of the same size and time") << QByteArray("replace") << ESTALE;
        QTest::newRow("file replaced by a link") << QByteArray("link") << ESTALE;
        QTest::newRow("file grown") << QByteArray("grow") << ESTALE;
        QTest::newRow("gone") << QByteArray("remove") << ENOENT;
    }

    void movesOnlyTheExpectedItem()
    {
        QFETCH(QByteArray, change);
        QFETCH(int, errorCode);
        const QByteArray item = items() + "/item";
        // A time three days back is set on purpose, so a file rewritten now differs only if its
        // time is not set back to match.
        const QDateTime when = QDateTime::currentDateTimeUtc().addDays(-3);
        if (change == "add entry")
            QVERIFY(RawFiles::makeFolder(item));
        else
            QVERIFY(RawFiles::writeFile(item, "scanned"));
        QVERIFY(FixtureTree::setModified(FileName::decode(item), when));
        // The identity is taken before the change and passed to moveToTrash, which compares it
        // with what stands at the path.
        const ItemIdentity scanned = ItemIdentity::of(FileName::decode(item));

        if (change == "add entry") {
            QVERIFY(RawFiles::writeFile(item + "/new", "later"));
        } else if (change == "replace") {
            QVERIFY(RawFiles::writeFile(items() + "/other", "another"));
            QVERIFY(FixtureTree::setModified(FileName::decode(items() + "/other"), when));
            QCOMPARE(::rename((items() + "/other").constData(), item.constData()), 0);
        } else if (change == "link") {
            QCOMPARE(::rename(item.constData(), (items() + "/aside").constData()), 0);
            QVERIFY(RawFiles::makeLink(items() + "/aside", item));
        } else if (change == "grow") {
            QVERIFY(RawFiles::writeFile(item, "scanned, then more"));
            // Setting the old time again leaves only the size changed.
            QVERIFY(FixtureTree::setModified(FileName::decode(item), when));
        } else if (change == "remove") {
            QCOMPARE(::unlink(item.constData()), 0);
        }
        const auto before = RawFiles::snapshot(items());

        FreedesktopTrash trash(m_home->path());
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(item), scanned);
        if (errorCode == 0) {
            QVERIFY2(outcome.ok, qPrintable(outcome.message));
            QVERIFY(!RawFiles::exists(item));
            return;
        }
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.errorCode, errorCode);
        // Why, without the item's name: whoever shows it names the item once.
        QCOMPARE(outcome.message, errorCode == ENOENT ? QStringLiteral("it no longer exists")
                                                      : QStringLiteral("it changed since the scan"));
        // A refused move changes nothing in the item folder and writes no record.
        QCOMPARE(RawFiles::snapshot(items()), before);
        QVERIFY(RawFiles::names(home() + "/.local/share/Trash/info").isEmpty());
    }

    void fakeStandsInForTheTrash()
    {
        Trash *system = &Trash::instance();
        // Without a replacement, the shared instance is the freedesktop Trash.
        QVERIFY(dynamic_cast<FreedesktopTrash *>(system));
        {
            FakeTrash fake;
            QCOMPARE(&Trash::instance(), &fake);
            fake.setTrashFolder(m_home->path() + QStringLiteral("/fake"));
            QVERIFY(RawFiles::writeFile(items() + "/moved", "a") && RawFiles::writeFile(items() + "/refused", "b"));
            // Moves of this path are refused by the fake, which leaves the file where it is.
            fake.setFailingPaths({FileName::decode(items() + "/refused")});

            const TrashOutcome moved = Trash::instance().moveToTrash(FileName::decode(items() + "/moved"));
            const TrashOutcome refused = Trash::instance().moveToTrash(FileName::decode(items() + "/refused"));
            QVERIFY(moved.ok && !refused.ok);
            QCOMPARE(RawFiles::readFile(FileName::encode(moved.trashedPath)), QByteArray("a"));
            QVERIFY(!RawFiles::exists(items() + "/moved"));
            QVERIFY(RawFiles::exists(items() + "/refused"));
            // Both requests are recorded, but only the successful move appears among the trashed
            // paths.
            QCOMPARE(fake.requestedPaths().size(), 2);
            QCOMPARE(fake.trashedPaths(), QStringList{moved.trashedPath});
        }
        // Once the fake is destroyed, the original instance is back.
        QCOMPARE(&Trash::instance(), system);
    }
};

QUILLMERE_TEST(TrashTest)
#include "tst_Trash.moc"
