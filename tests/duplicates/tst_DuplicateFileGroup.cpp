#include "TestRegistry.h"

#include "duplicates/DuplicateFileGroup.h"

#include <QTest>

class DuplicateFileGroupTest : public QObject
{
    Q_OBJECT

private:
    static DuplicateFileGroup groupOf(const QStringList &paths, qint64 size = 10)
    {
        DuplicateFileGroup group;
        group.size = size;
        for (const QString &path : paths)
            group.files.append(DuplicateFileEntry{QUuid::createUuid(), path.section('/', -1), path, {}, true});
        return group;
    }

private Q_SLOTS:
    void kindIconFollowsTheFirstFilesExtension_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("icon");
        QTest::newRow("capital JPG") << QStringList({"/a/IMG.JPG"}) << "jpg" << "photo.fill";
        QTest::newRow("webp") << QStringList({"/a/x.webp"}) << "webp" << "photo.fill";
        QTest::newRow("mov") << QStringList({"/a/x.mov"}) << "mov" << "film.fill";
        QTest::newRow("flac") << QStringList({"/a/x.flac"}) << "flac" << "music.note";
        QTest::newRow("pdf decides whatever follows") << QStringList({"/a/x.pdf", "/a/x.txt"}) << "pdf"
                                                      << "doc.richtext.fill";
        QTest::newRow("md") << QStringList({"/a/notes.md"}) << "md" << "doc.text.fill";
        QTest::newRow("tar then gz") << QStringList({"/a/x.tar.gz"}) << "gz" << "doc.zipper";
        QTest::newRow("key") << QStringList({"/a/talk.key"}) << "key" << "rectangle.split.3x3.fill";
        QTest::newRow("csv") << QStringList({"/a/t.csv"}) << "csv" << "tablecells.fill";
        QTest::newRow("unknown") << QStringList({"/a/x.iso"}) << "iso" << "doc.fill";
        QTest::newRow("no extension") << QStringList({"/a/Makefile"}) << "" << "doc.fill";
        QTest::newRow("dot in a folder name only") << QStringList({"/a.jpg/file"}) << "" << "doc.fill";
        QTest::newRow("no files") << QStringList() << "" << "doc.fill";
    }
    void kindIconFollowsTheFirstFilesExtension()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, extension);
        QFETCH(QString, icon);
        const DuplicateFileGroup group = groupOf(paths);
        QCOMPARE(group.fileExtension(), extension);
        QCOMPARE(group.fileKindIcon(), icon);
    }

    void wastedBytesCountEveryCopyButOne()
    {
        QCOMPARE(groupOf({"/a", "/b", "/c"}, 3000000000).wastedBytes(), qint64(6000000000));
        QCOMPARE(groupOf({"/a"}, 5).wastedBytes(), 0);
        QCOMPARE(groupOf({}, 5).wastedBytes(), 0);
    }
};

QUILLMERE_TEST(DuplicateFileGroupTest)
#include "tst_DuplicateFileGroup.moc"
