#include "FixtureTree.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include "platform/SpaceReserve.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 Bytes = 4 * 1024 * 1024;
const QString Name = QStringLiteral("disk-space-reserve");

struct stat statusOf(const QString &path)
{
    struct stat status
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

QByteArray thesisText()
{
    QByteArray thesis(100000, Qt::Uninitialized);
    for (qsizetype i = 0; i < thesis.size(); ++i)
        thesis[i] = char('a' + i % 26);
    return thesis;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QStringList asidesIn(const QString &folder)
{
    return QDir(folder).entryList({Name + QStringLiteral(".unusable-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

// What the look hook puts at the reserve's name: a document renamed over whatever stands there.
QString s_swapFrom;
QString s_swapTo;

void swapInDocument(const QString &)
{
    if (s_swapFrom.isEmpty())
        return;
    std::rename(QFile::encodeName(s_swapFrom).constData(), QFile::encodeName(s_swapTo).constData());
    s_swapFrom.clear();
}

} // namespace

// The reserve is the program's own file and nobody else's: anything else at its name is kept whole under another
// name, never grown, filled, truncated or removed, and a reserve of the program's own takes its place, its room
// allocated without a length where the file system allows. A reserve with a second name (a hard-link copy of its
// folder) is the program's own but not used: its name goes, and set-aside files never pile up.
class SpaceReserveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheProgramsOwnFileIsUsed_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("a hard link of the user's file") << "hard link" << false << true;
        QTest::newRow("a link to the user's file") << "link" << false << true;
        QTest::newRow("a FIFO") << "fifo" << false << true;
        QTest::newRow("a folder") << "folder" << false << true;
        QTest::newRow("a file that holds data") << "data" << false << true;
        QTest::newRow("a reserve of written zeros") << "zeros" << true << false;
        QTest::newRow("a reserve with a hard-link copy") << "copied reserve" << false << false;
    }
    void onlyTheProgramsOwnFileIsUsed()
    {
        QFETCH(QString, what);
        QFETCH(bool, own);
        QFETCH(bool, setAside);
        FixtureTree tree;
        const QByteArray thesis = thesisText();
        const QString document = tree.file(QStringLiteral("Documents/thesis.odt"), thesis);
        QVERIFY(!tree.folder(QStringLiteral("data")).isEmpty());
        const QString path = tree.path(QStringLiteral("data/disk-space-reserve"));
        const QString relative = QStringLiteral("data/disk-space-reserve");
        const QString copy = tree.path(QStringLiteral("snapshot/disk-space-reserve"));
        if (what == u"hard link") {
            QVERIFY(!tree.hardLink(relative, document).isEmpty());
        } else if (what == u"link") {
            QVERIFY(!tree.link(relative, document).isEmpty());
        } else if (what == u"fifo") {
            QVERIFY(!tree.fifo(relative).isEmpty());
        } else if (what == u"folder") {
            QVERIFY(!tree.folder(relative + QStringLiteral("/inside")).isEmpty());
        } else if (what == u"data") {
            QVERIFY(!tree.file(relative, QByteArray(8192, 'd')).isEmpty());
        } else if (what == u"zeros") {
            QVERIFY(!tree.file(relative, QByteArray(Bytes, '\0')).isEmpty());
        } else {
            QVERIFY(!tree.folder(QStringLiteral("snapshot")).isEmpty());
            QVERIFY(SpaceReserve(copy).ensure(Bytes));
            QVERIFY(!tree.hardLink(relative, copy).isEmpty());
        }
        const struct stat before = statusOf(path);

        const SpaceReserve reserve(path);
        // What is not the program's is neither counted nor given up.
        QCOMPARE(reserve.size() > 0, own);
        QString aside;
        QVERIFY(reserve.ensure(Bytes, &aside));
        QCOMPARE(!aside.isEmpty(), setAside);
        QCOMPARE(FixtureTree::contents(document), thesis);
        if (setAside) {
            QVERIFY2(aside.startsWith(QStringLiteral("disk-space-reserve.unusable-")), qPrintable(aside));
            const struct stat kept = statusOf(tree.path(QStringLiteral("data/") + aside));
            QCOMPARE(kept.st_ino, before.st_ino);
            QCOMPARE(kept.st_mode, before.st_mode);
            QCOMPARE(kept.st_size, before.st_size);
            QCOMPARE(QFileInfo(document).size(), thesis.size());
        } else {
            QCOMPARE(asidesIn(tree.path(QStringLiteral("data"))), QStringList());
        }
        if (what == u"copied reserve") {
            // The copy keeps its name and its room.
            const struct stat kept = statusOf(copy);
            QCOMPARE(kept.st_ino, before.st_ino);
            QCOMPARE(kept.st_blocks, before.st_blocks);
            QCOMPARE(kept.st_nlink, nlink_t(1));
        }

        // The program's own now: one link, its room allocated.
        const struct stat made = statusOf(path);
        QVERIFY(S_ISREG(made.st_mode));
        QCOMPARE(made.st_nlink, nlink_t(1));
        QVERIFY(reserve.size() >= Bytes);
        QVERIFY(made.st_size == 0 || own);
        QVERIFY(reserve.release());
        QCOMPARE(reserve.size(), 0);
        QCOMPARE(FixtureTree::contents(document), thesis);
    }

    // Given up, it holds no room and its name holds an empty file of the program's own; a second release finds
    // nothing to give, and the room comes back with the next ensure.
    void aReleasedReserveHoldsNothing()
    {
        FixtureTree tree;
        const QString path = tree.path(Name);
        const SpaceReserve reserve(path);
        QVERIFY(!reserve.release());
        QVERIFY(reserve.ensure(Bytes));
        QVERIFY(reserve.ensure(Bytes));
        QVERIFY(reserve.release());
        QCOMPARE(reserve.size(), 0);
        QCOMPARE(statusOf(path).st_blocks, blkcnt_t(0));
        QVERIFY(!reserve.release());
        QCOMPARE(entriesOf(tree.root()), QStringList{Name});
        QVERIFY(reserve.ensure(Bytes));
        QVERIFY(reserve.size() >= Bytes);
        QCOMPARE(entriesOf(tree.root()), QStringList{Name});
    }

    // A quick snapshot of the data folder (a hard-link copy) between starts: each start finds the reserve with a
    // second name and makes a new one; no set-aside file piles up, and every copy keeps its own.
    void startsWithHardLinkCopiesBetweenThemKeepNoPile()
    {
        FixtureTree tree;
        const QString data = tree.folder(QStringLiteral("data"));
        QVERIFY(!data.isEmpty());
        QVERIFY(SpaceReserve(tree.path(QStringLiteral("data/") + Name)).ensure(Bytes));
        for (int start = 1; start <= 4; ++start) {
            const QString snapshot = tree.path(QStringLiteral("snapshot-%1").arg(start));
            QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-al"), data, snapshot}), 0);
            const SpaceReserve reserve(tree.path(QStringLiteral("data/") + Name));
            QVERIFY(reserve.ensure(Bytes));
            QVERIFY(reserve.size() >= Bytes);
            QVERIFY2(asidesIn(data).size() <= 1, qPrintable(asidesIn(data).join(u' ')));
        }
        QCOMPARE(entriesOf(data), QStringList{Name});
        for (int start = 1; start <= 4; ++start) {
            const struct stat copy = statusOf(tree.path(QStringLiteral("snapshot-%1/").arg(start) + Name));
            QVERIFY(S_ISREG(copy.st_mode));
            QVERIFY(qint64(copy.st_blocks) * 512 >= Bytes);
        }
    }

    // Files set aside earlier (by an older version, or as a hard link) that hold no data are the program's own and
    // go; one that holds data stays.
    void earlierSetAsideFilesThatHoldNoDataGo()
    {
        FixtureTree tree;
        const QString data = tree.folder(QStringLiteral("data"));
        const QString stamp = QStringLiteral("data/disk-space-reserve.unusable-20240101T000000Z");
        QVERIFY(SpaceReserve(tree.path(stamp)).ensure(Bytes));
        QVERIFY(!tree.folder(QStringLiteral("snapshot")).isEmpty());
        QVERIFY(SpaceReserve(tree.path(QStringLiteral("snapshot/") + Name)).ensure(Bytes));
        QVERIFY(!tree.hardLink(stamp + QStringLiteral("-2"), tree.path(QStringLiteral("snapshot/") + Name)).isEmpty());
        const QString document = tree.file(stamp + QStringLiteral("-3"), thesisText());
        QVERIFY(!document.isEmpty());

        const SpaceReserve reserve(tree.path(QStringLiteral("data/") + Name));
        QVERIFY(reserve.ensure(Bytes));
        QCOMPARE(asidesIn(data), QStringList{QFileInfo(document).fileName()});
        QCOMPARE(FixtureTree::contents(document), thesisText());
        QVERIFY(qint64(statusOf(tree.path(QStringLiteral("snapshot/") + Name)).st_blocks) * 512 >= Bytes);
    }

    // Something put at the reserve's name before each start (a FIFO, a link, a file of data, a hard link of a
    // document) is set aside once: at each later start it is just like what was set aside, and goes instead. The
    // document and what was set aside stay whole.
    void whatIsPutAtTheNameIsKeptOnlyOnce_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a link to a document") << "link";
        QTest::newRow("a file of data") << "data";
        QTest::newRow("a hard link of a document") << "hard link";
    }
    void whatIsPutAtTheNameIsKeptOnlyOnce()
    {
        QFETCH(QString, what);
        FixtureTree tree;
        const QString data = tree.folder(QStringLiteral("data"));
        const QByteArray thesis = thesisText();
        const QString document = tree.file(QStringLiteral("Documents/thesis.odt"), thesis);
        const QString relative = QStringLiteral("data/") + Name;
        for (int start = 1; start <= 6; ++start) {
            QFile::remove(tree.path(relative));
            if (what == u"fifo")
                QVERIFY(!tree.fifo(relative).isEmpty());
            else if (what == u"link")
                QVERIFY(!tree.link(relative, document).isEmpty());
            else if (what == u"data")
                QVERIFY(!tree.file(relative, QByteArray(8192, 'd')).isEmpty());
            else
                QVERIFY(!tree.hardLink(relative, document).isEmpty());
            const SpaceReserve reserve(tree.path(relative));
            QVERIFY(reserve.ensure(Bytes));
            QVERIFY(reserve.size() >= Bytes);
        }
        const QStringList asides = asidesIn(data);
        QCOMPARE(asides.size(), 1);
        QCOMPARE(entriesOf(data), QStringList({Name, asides.first()}));
        QCOMPARE(FixtureTree::contents(document), thesis);
        if (what == u"data")
            QCOMPARE(FixtureTree::contents(tree.path(QStringLiteral("data/") + asides.first())), QByteArray(8192, 'd'));
    }

    // A file system that shows the user's files under another owner (bindfs -u, NFS with ids mapped otherwise): the
    // reserve is known by what the program made, not by its owner, so six starts find their own reserve each time and
    // nothing is set aside.
    void sixStartsWhereAnotherOwnerIsShownKeepOneReserve()
    {
        if (::geteuid() != 0)
            QSKIP("a FUSE mount needs the tests to run as root");
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty())
            QSKIP("bindfs is not installed (scripts/setup installs it)");
        FixtureTree tree;
        TestMounts mounts(QFile::encodeName(tree.root()));
        const QString real = tree.folder(QStringLiteral("real"));
        const QString shown = tree.folder(QStringLiteral("shown"));
        QProcess mount;
        mount.start(bindfs, {QStringLiteral("-u"), QStringLiteral("nobody"), real, shown});
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("bindfs could not mount: ")
                             + QString::fromLocal8Bit(mount.readAllStandardError())));
        QVERIFY(statusOf(shown).st_uid != ::geteuid());

        const SpaceReserve reserve(shown + u'/' + Name);
        for (int start = 1; start <= 6; ++start) {
            QVERIFY(reserve.ensure(Bytes));
            QCOMPARE(entriesOf(shown), QStringList{Name});
        }
        QVERIFY(statusOf(shown + u'/' + Name).st_uid != ::geteuid());
        // FUSE may show the link count of the no-replace rename's step for a moment; then it is the one reserve.
        QTRY_VERIFY_WITH_TIMEOUT(reserve.size() >= Bytes, 10000);
    }

    // A document renamed onto the reserve's name after the program looked at what stood there: giving the reserve
    // up frees only the room of the file the program holds, and a step that would set aside or drop what it looked
    // at puts the document back. The document stays whole at the name, and nothing else is left.
    void aFileMovedOntoTheNameMeanwhileStaysWhole_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("release");
        QTest::newRow("giving the reserve up") << "reserve" << true;
        QTest::newRow("setting a FIFO aside") << "fifo" << false;
        QTest::newRow("dropping a reserve with a hard-link copy") << "copied reserve" << false;
    }
    void aFileMovedOntoTheNameMeanwhileStaysWhole()
    {
        QFETCH(QString, before);
        QFETCH(bool, release);
        FixtureTree tree;
        const QString data = tree.folder(QStringLiteral("data"));
        const QString path = tree.path(QStringLiteral("data/") + Name);
        const QByteArray thesis = thesisText();
        const QString document = tree.file(QStringLiteral("data/thesis.odt"), thesis);
        const SpaceReserve reserve(path);
        QStringList expected{Name};
        if (before == u"reserve") {
            QVERIFY(reserve.ensure(Bytes));
        } else if (before == u"fifo") {
            QVERIFY(!tree.fifo(QStringLiteral("data/") + Name).isEmpty());
        } else {
            QVERIFY(!tree.folder(QStringLiteral("snapshot")).isEmpty());
            QVERIFY(SpaceReserve(tree.path(QStringLiteral("snapshot/") + Name)).ensure(Bytes));
            QVERIFY(!tree.hardLink(QStringLiteral("data/") + Name, tree.path(QStringLiteral("snapshot/") + Name))
                         .isEmpty());
        }
        const struct stat documentBefore = statusOf(document);

        s_swapFrom = document;
        s_swapTo = path;
        SpaceReserve::setLookHookForTesting(swapInDocument);
        const auto restore = qScopeGuard([] { SpaceReserve::setLookHookForTesting(nullptr); });
        if (release)
            reserve.release();
        else
            QVERIFY(!reserve.ensure(Bytes));
        QVERIFY(s_swapFrom.isEmpty());

        QCOMPARE(entriesOf(data), expected);
        const struct stat now = statusOf(path);
        QCOMPARE(now.st_ino, documentBefore.st_ino);
        QCOMPARE(now.st_size, documentBefore.st_size);
        QCOMPARE(now.st_blocks, documentBefore.st_blocks);
        QCOMPARE(FixtureTree::contents(path), thesis);
        QCOMPARE(reserve.size(), 0);
    }
};

QUILLMERE_TEST(SpaceReserveTest)
#include "tst_SpaceReserve.moc"
