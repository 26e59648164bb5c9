#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/SpaceReserve.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

constexpr qint64 Bytes = 4 * 1024 * 1024;

struct stat statusOf(const QString &path)
{
    struct stat status
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

} // namespace

// The reserve is the program's own file and nobody else's: anything else at its name is kept whole under another
// name, never grown, filled, truncated or removed, and a reserve of the program's own takes its place, its room
// allocated without a length where the file system allows.
class SpaceReserveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheProgramsOwnFileIsUsed_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("own");
        QTest::newRow("a hard link of the user's file") << "hard link" << false;
        QTest::newRow("a link to the user's file") << "link" << false;
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a file that holds data") << "data" << false;
        QTest::newRow("a reserve of written zeros") << "zeros" << true;
    }
    void onlyTheProgramsOwnFileIsUsed()
    {
        QFETCH(QString, what);
        QFETCH(bool, own);
        FixtureTree tree;
        QByteArray thesis(100000, Qt::Uninitialized);
        for (qsizetype i = 0; i < thesis.size(); ++i)
            thesis[i] = char('a' + i % 26);
        const QString document = tree.file(QStringLiteral("Documents/thesis.odt"), thesis);
        QVERIFY(!tree.folder(QStringLiteral("data")).isEmpty());
        const QString path = tree.path(QStringLiteral("data/disk-space-reserve"));
        const QString relative = QStringLiteral("data/disk-space-reserve");
        if (what == u"hard link")
            QVERIFY(!tree.hardLink(relative, document).isEmpty());
        else if (what == u"link")
            QVERIFY(!tree.link(relative, document).isEmpty());
        else if (what == u"fifo")
            QVERIFY(!tree.fifo(relative).isEmpty());
        else if (what == u"folder")
            QVERIFY(!tree.folder(relative + QStringLiteral("/inside")).isEmpty());
        else if (what == u"data")
            QVERIFY(!tree.file(relative, QByteArray(8192, 'd')).isEmpty());
        else
            QVERIFY(!tree.file(relative, QByteArray(Bytes, '\0')).isEmpty());
        const struct stat before = statusOf(path);

        const SpaceReserve reserve(path);
        // What is not the program's is neither counted nor given up.
        QCOMPARE(reserve.size() > 0, own);
        QString aside;
        QVERIFY(reserve.ensure(Bytes, &aside));
        QCOMPARE(aside.isEmpty(), own);
        QCOMPARE(FixtureTree::contents(document), thesis);
        if (!own) {
            QVERIFY2(aside.startsWith(QStringLiteral("disk-space-reserve.unusable-")), qPrintable(aside));
            const struct stat kept = statusOf(tree.path(QStringLiteral("data/") + aside));
            QCOMPARE(kept.st_ino, before.st_ino);
            QCOMPARE(kept.st_mode, before.st_mode);
            QCOMPARE(kept.st_size, before.st_size);
            QCOMPARE(QFileInfo(document).size(), thesis.size());
        }

        // The program's own now: one link, its room allocated.
        const struct stat made = statusOf(path);
        QVERIFY(S_ISREG(made.st_mode));
        QCOMPARE(made.st_nlink, nlink_t(1));
        QVERIFY(reserve.size() >= Bytes);
        QVERIFY(made.st_size == 0 || own);
        QVERIFY(reserve.release());
        QVERIFY(!FixtureTree::exists(path));
        QCOMPARE(FixtureTree::contents(document), thesis);
    }

    // Given up, it holds nothing; a second release finds nothing to give.
    void aReleasedReserveIsGone()
    {
        FixtureTree tree;
        const SpaceReserve reserve(tree.path(QStringLiteral("disk-space-reserve")));
        QVERIFY(!reserve.release());
        QVERIFY(reserve.ensure(Bytes));
        QVERIFY(reserve.ensure(Bytes));
        QVERIFY(reserve.release());
        QCOMPARE(reserve.size(), 0);
        QVERIFY(!reserve.release());
        QCOMPARE(QDir(tree.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QUILLMERE_TEST(SpaceReserveTest)
#include "tst_SpaceReserve.moc"
