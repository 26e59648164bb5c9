#include "PoolJobs.h"
#include "BindMount.h"
#include "DuReference.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "dashboard/DiskAnalyzerView.h"
#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "platform/JobPools.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int Timeout = 10000;

// A scanned folder "root" measured by real walks (no stand-in probe), whose Trash moves items by rename into a folder
// beside it, so every figure can be held against `du -sk`.
struct Fixture {
    FixtureTree tree;
    TestSettings settings;
    FakeTrash trash;
    FDAService fda{QStringLiteral("/home/nobody"), [](const QString &) { return FolderAccess::State::Listable; }};
    DiskService disk;

    Fixture()
    {
        disk.setAccessService(&fda);
        trash.setTrashFolder(tree.path("trash"));
    }
    ~Fixture()
    {
        disk.cancelAnalyzerScan();
        PoolJobs::waitForAll();
        QCoreApplication::processEvents();
        FileSystemService::shared().setScanCancelled(false);
    }
    QString path(const QString &relative) const
    {
        return relative.isEmpty() ? tree.path("root") : tree.path("root/" + relative);
    }
    // Each "path" a file of 60,000 bytes, "path=target" another name of the file at target.
    bool make(const QStringList &files)
    {
        for (const QString &file : files) {
            const QString name = file.section(u'=', 0, 0);
            const QString target = file.section(u'=', 1);
            if ((target.isEmpty() ? tree.file("root/" + name, 60000) : tree.hardLink("root/" + name, path(target)))
                    .isEmpty())
                return false;
        }
        return true;
    }
    void scan()
    {
        disk.setAnalyzerScanPath(path({}));
        disk.scanAnalyzer(path({}), true);
        QTRY_VERIFY_WITH_TIMEOUT(disk.analyzerRoot().has_value(), Timeout);
    }
};

FileEntry childNamed(const DiskAnalyzerView &view, const QString &name)
{
    for (const FileEntry &child : view.sortedChildren()) {
        if (child.name == name)
            return child;
    }
    return {};
}

// Opens the folder of that name among the rows, waiting for its one-level scan when the tree did not list it.
bool open(DiskAnalyzerView &view, const QString &name)
{
    const FileEntry folder = childNamed(view, name);
    if (folder.path.isEmpty())
        return false;
    QSignalSpy finished(&view, &DiskAnalyzerView::drillFinished);
    view.drillInto(folder);
    if (!view.isScanningDeeper())
        return view.currentEntry() && view.currentEntry()->path == folder.path;
    return finished.wait(Timeout) && finished.first().first().toBool();
}

QString currentSizeText(const DiskAnalyzerView &view)
{
    return view.findChild<QLabel *>(QStringLiteral("currentSize"))->text();
}

} // namespace

class DiskAnalyzerFiguresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After a row goes to the Trash, the scanned folder and the folder shown still measure as `du -sk` of them: a
    // hard-linked file whose other name stays frees nothing, a folder frees what only it held.
    void figuresStayAsDuAfterAMove_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("opened"); // folders opened, one below the other, before the move
        QTest::addColumn<QString>("moved");      // a row of the last one

        QTest::newRow("a file whose other name lies beside it")
            << QStringList{"docs/f", "docs/g=docs/f", "media/clip"} << QStringList{"docs"} << "f";
        QTest::newRow("a file whose other name lies in another folder")
            << QStringList{"docs/f", "media/g=docs/f", "media/clip"} << QStringList{"docs"} << "f";
        QTest::newRow("a folder holding one of two names")
            << QStringList{"docs/x/f", "docs/pad", "media/g=docs/x/f"} << QStringList{"docs"} << "x";
        QTest::newRow("a file in a folder opened by a one-level scan, its other name elsewhere")
            << QStringList{"docs/old/f", "docs/old/pad", "media/g=docs/old/f"} << QStringList{"docs", "old"} << "f";
        QTest::newRow("the last file of a folder opened by a one-level scan")
            << QStringList{"docs/old/f", "docs/pad", "media/g=docs/old/f"} << QStringList{"docs", "old"} << "f";
        QTest::newRow("a folder below the depth limit holding one of two names")
            << QStringList{"docs/old/x/f", "docs/old/pad", "media/g=docs/old/x/f"} << QStringList{"docs", "old"}
            << "x";
        QTest::newRow("a file on top whose other name lies below the depth limit")
            << QStringList{"top.bin", "docs/old/g=top.bin", "docs/old/pad"} << QStringList{} << "top.bin";
    }
    void figuresStayAsDuAfterAMove()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, opened);
        QFETCH(QString, moved);
        Fixture f;
        QVERIFY(f.make(files));
        f.scan();
        QCOMPARE(DuReference::kibibytes(f.disk.analyzerRoot()->size), DuReference::size(f.path({})));
        DiskAnalyzerView view(f.disk, f.fda);
        for (const QString &name : opened)
            QVERIFY2(open(view, name), qPrintable(name));

        QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
        view.moveToTrash(childNamed(view, moved));
        QVERIFY(finished.wait(Timeout));
        QCOMPARE(finished.first().at(1).toBool(), true);
        QVERIFY(childNamed(view, moved).path.isEmpty());

        QCOMPARE(DuReference::kibibytes(f.disk.analyzerRoot()->size), DuReference::size(f.path({})));
        const FileEntry current = *view.currentEntry();
        QCOMPARE(DuReference::kibibytes(current.size), DuReference::shownSize(current.path));
        QCOMPARE(currentSizeText(view), formatBytes(current.size));
        // One level up, the folder's row says the same.
        if (!opened.isEmpty()) {
            view.goBack();
            QCOMPARE(childNamed(view, opened.last()).size, current.size);
        }
        view.goHome();
        QCOMPARE(DuReference::kibibytes(view.currentEntry()->size), DuReference::size(f.path({})));
    }

    // A folder holding a bind mount of the scanned folder counts it once, as `du -sk` does, and measures the same
    // when opened by a one-level scan.
    void aBindLoopCountsOnceAndOpensAlike()
    {
        Fixture f;
        QVERIFY(f.make({"big.iso", "docs/a.txt", "docs/old/x", "media/clip"}));
        QVERIFY(!f.tree.folder("root/docs/old/loop").isEmpty());
        const BindMount mount(f.path({}), f.path("docs/old/loop"));
        if (!mount.isMounted())
            QSKIP(qPrintable(QStringLiteral("cannot bind mount here: ") + mount.error()));
        f.scan();
        const qint64 du = DuReference::size(f.path({}));
        QCOMPARE(DuReference::kibibytes(f.disk.analyzerRoot()->size), du);
        DiskAnalyzerView view(f.disk, f.fda);
        QCOMPARE(currentSizeText(view), formatBytes(f.disk.analyzerRoot()->size));

        QVERIFY(open(view, "docs"));
        const qint64 row = childNamed(view, "old").size;
        QVERIFY(row > 0 && row < du / 2);
        QVERIFY(open(view, "old"));
        QCOMPARE(view.currentEntry()->size, row);
        QCOMPARE(currentSizeText(view), formatBytes(row));
        // Nothing of the loop is listed.
        QVERIFY(childNamed(view, "loop").path.isEmpty());
    }
};

QUILLMERE_TEST(DiskAnalyzerFiguresTest)
#include "tst_DiskAnalyzerFigures.moc"
