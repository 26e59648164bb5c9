/*
 * Checks the values a DuplicateFileGroup derives from its copies: the extension and kind icon
 * taken from the first copy, and the wasted, least and most allocated byte counts. groupOf builds
 * a group whose entries each have allocated set to the group's size. The wasted-bytes data test
 * then overwrites each entry's allocation and link count, so disk blocks and extra names can be
 * varied apart from the file size. Every case goes through fileExtension, fileKindIcon,
 * wastedBytes, leastAllocated or mostAllocated.
 */
#include "TestRegistry.h"

#include "duplicates/DuplicateFileGroup.h"

#include <QTest>

#include <limits>

class DuplicateFileGroupTest : public QObject
{
    Q_OBJECT

private:
    // Copies whose blocks hold exactly their size, each with one name.
    static DuplicateFileGroup groupOf(const QStringList &paths, qint64 size = 10)
    {
        DuplicateFileGroup group;
        group.size = size;
        for (const QString &path : paths) {
            // The name is the last '/' section of the path: "/a/IMG.JPG" gives "IMG.JPG" and
            // "/a.jpg/file" gives "file", so a dot in a folder never becomes an extension.
            DuplicateFileEntry entry{QUuid::createUuid(), path.section('/', -1), path, {}};
            // With allocation equal to size, wasted bytes come to size times the number of extra
            // copies, which the plain wasted test relies on.
            entry.allocated = size;
            group.files.append(entry);
        }
        return group;
    }

private Q_SLOTS:
    void kindIconFollowsTheFirstFilesExtension_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("icon");
        // The upper-case "JPG" is expected back in lower case, so extension matching ignores case.
        QTest::newRow("capital JPG") << QStringList({"/a/IMG.JPG"}) << "jpg" << "photo.fill";
        QTest::newRow("webp") << QStringList({"/a/x.webp"}) << "webp" << "photo.fill";
        QTest::newRow("mov") << QStringList({"/a/x.mov"}) << "mov" << "film.fill";
        QTest::newRow("flac") << QStringList({"/a/x.flac"}) << "flac" << "music.note";
        // Only the first copy decides: the ".txt" after the ".pdf" is never looked at.
        QTest::newRow("pdf decides whatever follows") << QStringList({"/a/x.pdf", "/a/x.txt"}) << "pdf"
                                                      << "doc.richtext.fill";
        QTest::newRow("md") << QStringList({"/a/notes.md"}) << "md" << "doc.text.fill";
        // Only the part after the last dot counts, so "x.tar.gz" is "gz".
        QTest::newRow("tar then gz") << QStringList({"/a/x.tar.gz"}) << "gz" << "doc.zipper";
        QTest::newRow("key") << QStringList({"/a/talk.key"}) << "key" << "rectangle.split.3x3.fill";
        QTest::newRow("csv") << QStringList({"/a/t.csv"}) << "csv" << "tablecells.fill";
        QTest::newRow("unknown") << QStringList({"/a/x.iso"}) << "iso" << "doc.fill";
        QTest::newRow("no extension") << QStringList({"/a/Makefile"}) << "" << "doc.fill";
        // The path's last section, "file", has no dot, so the ".jpg" in the folder name gives no
        // extension.
        QTest::newRow("dot in a folder name only") << QStringList({"/a.jpg/file"}) << "" << "doc.fill";
        // A group with no copies falls back to an empty extension and the generic icon instead of
        // failing on a missing first file.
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
        // Three copies of 3000000000 bytes waste two of them, 6000000000 bytes, a value past the
        // 32-bit range.
        QCOMPARE(groupOf({"/a", "/b", "/c"}, 3000000000).wastedBytes(), qint64(6000000000));
        // One copy wastes nothing, and an empty group also gives 0 rather than a negative count.
        QCOMPARE(groupOf({"/a"}, 5).wastedBytes(), 0);
        QCOMPARE(groupOf({}, 5).wastedBytes(), 0);
    }

    // Wasted is disk space: each copy's blocks, none for a copy whose other name keeps them, the copy that
    // frees least being the one kept.
    void wastedBytesCountBlocksThatWouldGo_data()
    {
        QTest::addColumn<QList<qint64>>("allocated");
        QTest::addColumn<QList<quint64>>("links");
        QTest::addColumn<qint64>("wasted");
        QTest::addColumn<qint64>("least");
        QTest::addColumn<qint64>("most");
        // 1 << 20 is 1048576 bytes; every size in this table is a multiple of it or 0.
        const qint64 mib = 1 << 20;
        const qint64 max = std::numeric_limits<qint64>::max();
        // The group's size is set to 2 GiB later, while each copy holds only 1 MiB of blocks.
        // Wasted is therefore 1 MiB, not the file size.
        QTest::newRow("sparse copies") << QList<qint64>{mib, mib} << QList<quint64>{1, 1} << mib << mib << mib;
        // Keeping the copy that frees least (1 MiB) leaves the 2048 MiB copy as the one that goes:
        // 2048 MiB wasted.
        QTest::newRow("a sparse and a full copy") << QList<qint64>{mib, 2048 * mib} << QList<quint64>{1, 1}
                                                  << 2048 * mib << mib << 2048 * mib;
        // The copy with 2 links frees no blocks, so it frees least and is the one kept. The other
        // two free 1 MiB each: 2 MiB. Least and most still come from allocation, not links.
        QTest::newRow("one copy has another name") << QList<qint64>{mib, mib, mib} << QList<quint64>{1, 2, 1}
                                                   << 2 * mib << mib << mib;
        // Every copy has another name, so removing any of them frees nothing: wasted is 0, while
        // least and most allocated stay 1 MiB.
        QTest::newRow("every copy has another name") << QList<qint64>{mib, mib} << QList<quint64>{3, 2} << qint64(0)
                                                     << mib << mib;
        // The copy holding no block frees least and is kept; the two 4096-byte copies give 8192
        // wasted.
        QTest::newRow("a copy holding no block") << QList<qint64>{0, 4096, 4096} << QList<quint64>{1, 1, 1}
                                                 << qint64(8192) << qint64(0) << qint64(4096);
        // Two copies at the qint64 maximum would sum past 64 bits. The expected total stays at the
        // maximum instead of wrapping.
        QTest::newRow("past the 64-bit maximum") << QList<qint64>{max, max, max} << QList<quint64>{1, 1, 1} << max
                                                 << max << max;
    }
    void wastedBytesCountBlocksThatWouldGo()
    {
        QFETCH(QList<qint64>, allocated);
        QFETCH(QList<quint64>, links);
        QFETCH(qint64, wasted);
        QFETCH(qint64, least);
        QFETCH(qint64, most);
        // Every entry gets the same path, since only allocation and links matter here. qint64(2)
        // << 30 is 2147483648, a size larger than any allocation below it in the table except the
        // maximum.
        DuplicateFileGroup group = groupOf(QStringList(allocated.size(), QStringLiteral("/copy")), qint64(2) << 30);
        for (qsizetype i = 0; i < allocated.size(); ++i) {
            // Per-copy allocation and link counts replace what groupOf set, index by index, so
            // both lists must have the same length.
            group.files[i].allocated = allocated.at(i);
            group.files[i].links = links.at(i);
        }
        QCOMPARE(group.wastedBytes(), wasted);
        QCOMPARE(group.leastAllocated(), least);
        QCOMPARE(group.mostAllocated(), most);
    }
};

QUILLMERE_TEST(DuplicateFileGroupTest)
#include "tst_DuplicateFileGroup.moc"
