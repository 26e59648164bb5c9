/*
 * Tests AppImageContents against AppImages that AppImageFixture builds with mksquashfs. For the
 * hostile cases it uses real images whose superblock fields or inode bytes SquashfsPatcher
 * rewrites in place. The ELF rows feed bare headers to imageOffset, which must return the end of
 * the section header table or nothing. The reading cases check which desktop entries and metainfo
 * files come back, how links resolve and that one image's read budget holds. The crafted cases run
 * the read in the separate appimage-read helper, so its exit status and peak resident memory are
 * checked apart from the test process.
 */
#include "AppImageFixture.h"
#include "FixtureTree.h"
#include "HelperProgram.h"
#include "SquashfsPatcher.h"
#include "TestRegistry.h"

#include "platform/AppImageContents.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// What an AppImage's own image says, read from the SquashFS image behind its runtime, over real images made
// with mksquashfs and over files that are no such image.
class AppImageContentsTest : public QObject
{
    Q_OBJECT

private:
    using Field = SquashfsPatcher::Field;

    // How far a read may raise the reading process's peak resident memory, and how far its address space may grow:
    // an allocation the image asks for beyond that fails instead of filling the machine's memory.
    static constexpr qint64 FewMegabytesKb = 8 * 1024;
    // Handed to appimage-read as its first argument, in megabytes.
    static constexpr int HeadroomMb = 64;

    // Keeps the order the read returned, so a comparison without sorting also checks that order.
    static QStringList names(const QList<AppImageContents::File> &files)
    {
        QStringList listed;
        for (const AppImageContents::File &file : files)
            listed.append(file.name);
        return listed;
    }

    // An app's image with an uncompressed inode table, so that its inodes can be changed in place: a second
    // desktop entry reached through a link, a third with a second name (an extended inode, whose size is 64-bit),
    // and a metainfo folder long enough to need an index (an extended folder inode).
    static QList<AppImageFixture::Item> patchableApp()
    {
        QList<AppImageFixture::Item> items = AppImageFixture::app(QStringLiteral("org.kde.kate"), QStringLiteral("Kate"),
                                                                  QStringLiteral("kate"));
        items.append({QStringLiteral("usr/share/applications/org.kde.kwrite.desktop"),
                      AppImageFixture::desktopEntry(QStringLiteral("KWrite"), QStringLiteral("kwrite"))});
        // An item with empty data and a third field is a link to that path; this one sits at the
        // root, so its target is named from the root.
        items.append({QStringLiteral("org.kde.kwrite.desktop"), {},
                      QStringLiteral("usr/share/applications/org.kde.kwrite.desktop")});
        items.append({QStringLiteral("usr/share/applications/org.kde.sweeper.desktop"), SweeperEntry});
        // The trailing true makes this root name a second name of Sweeper's file rather than a
        // link, which is what gives that inode two names.
        items.append({QStringLiteral("org.kde.sweeper.desktop"), {},
                      QStringLiteral("usr/share/applications/org.kde.sweeper.desktop"), true});
        // Names run f0000.txt to f0999.txt, with i padded to four digits by zeros: i = 7 gives
        // f0007.txt.
        for (int i = 0; i < 1000; ++i)
            items.append({QStringLiteral("usr/share/metainfo/f%1.txt").arg(i, 4, 10, QLatin1Char('0')), "x"});
        return items;
    }
    // Used by patchableApp and by craft, which searches the inode table for this entry's exact
    // size.
    static inline const QByteArray SweeperEntry = AppImageFixture::desktopEntry(QStringLiteral("Sweeper"),
                                                                                QStringLiteral("sweeper %U"));

    // Overwrites the first match of pattern in the inode table with replacement, at the match's start.
    static bool patchInodeTable(SquashfsPatcher &image, const QRegularExpression &pattern,
                                const QByteArray &replacement)
    {
        // The inode table runs from its start to where the directory table begins, so the search
        // covers inodes and nothing after them.
        const quint64 start = image.field(Field::InodeTable);
        const QByteArray table = image.bytes(start, image.field(Field::DirectoryTable) - start);
        // Latin-1 maps each byte to one character, so a match's character offset is its byte
        // offset in the table, and arbitrary bytes can be searched with a regular expression.
        const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(table));
        if (!match.hasMatch())
            return false;
        image.overwrite(start + quint64(match.capturedStart()), replacement);
        return true;
    }
    static bool patchInodeTable(SquashfsPatcher &image, const QByteArray &bytes, const QByteArray &replacement)
    {
        // Escaped so the bytes match literally, NULs and dots included.
        return patchInodeTable(image, QRegularExpression(QRegularExpression::escape(QString::fromLatin1(bytes))),
                               replacement);
    }

    // Makes file, an AppImage whose image is shaped as craft says, from a real image.
    static bool craft(const QString &craft, const QString &file)
    {
        const QList<AppImageFixture::Item> kate = AppImageFixture::app(QStringLiteral("org.kde.kate"),
                                                                       QStringLiteral("Kate"), QStringLiteral("kate"));
        // Every craft starting with inode:, inode: none among them, needs the patchable image with
        // its uncompressed inode table; the others start from the plain Kate app.
        const bool made = craft.startsWith(QLatin1String("inode:"))
            ? AppImageFixture::make(file, patchableApp(), {QStringLiteral("-noI")})
            : AppImageFixture::make(file, kate);
        SquashfsPatcher image;
        if (!made || !image.load(file))
            return false;
        // bytes_used, where the image's data ends, used below to place a table beyond it.
        const quint64 end = image.field(Field::BytesUsed);
        // growFragmentTable takes a 32-bit count, so the 64-bit counts are cut to 32 bits here.
        const auto fragments = [&image](quint64 count) { return image.growFragmentTable(quint32(count)); };
        if (craft == QLatin1String("fragments 2^27")) {
            if (!fragments(quint64(1) << 27))
                return false;
        } else if (craft == QLatin1String("fragments 0xFFFFFFFF")) {
            // Grows the table to 2^27 entries first, then raises the superblock's count far past
            // what the table holds.
            if (!fragments(quint64(1) << 27))
                return false;
            image.setField(Field::FragmentCount, 0xFFFFFFFF);
        } else if (craft == QLatin1String("fragments past the cap")) {
            // A SquashFS fragment entry takes 16 bytes, so MaxTableBytes / 16 entries fill the cap
            // exactly, and twice that is double the cap.
            if (!fragments(quint64(AppImageContents::MaxTableBytes) / 16 * 2))
                return false;
        } else if (craft == QLatin1String("fragments at the cap")) {
            if (!fragments(quint64(AppImageContents::MaxTableBytes) / 16))
                return false;
        } else if (craft == QLatin1String("ids 0xFFFF")) {
            // Only the id count changes; the id table stays as mksquashfs wrote it.
            image.setField(Field::IdCount, 0xFFFF);
        } else if (craft == QLatin1String("inodes 0xFFFFFFFF exportable")) {
            image.setField(Field::InodeCount, 0xFFFFFFFF);
        } else if (craft == QLatin1String("inodes 0xFFFFFFFF")) {
            // With no export table and its flag cleared, the inode count is the only claim left
            // for the read to judge.
            image.setField(Field::ExportTable, SquashfsPatcher::NoTable);
            image.setField(Field::Flags, image.field(Field::Flags) & ~SquashfsPatcher::ExportableFlag);
            image.setField(Field::InodeCount, 0xFFFFFFFF);
        } else if (craft == QLatin1String("directory table past the end")) {
            // Starts 8192 bytes past bytes_used, outside the image.
            image.setField(Field::DirectoryTable, end + 8192);
        } else if (craft == QLatin1String("directory table at the inode table")) {
            // Makes the inode table zero bytes long.
            image.setField(Field::DirectoryTable, image.field(Field::InodeTable));
        } else if (craft == QLatin1String("inode: link target of 4 GiB")) {
            const QByteArray target = "usr/share/applications/org.kde.kwrite.desktop";
            // A symlink inode stores its target's 32-bit length just before the target, so length
            // plus path picks out KWrite's link; only the length is overwritten.
            if (!patchInodeTable(image, SquashfsPatcher::littleEndian32(quint32(target.size())) + target,
                                 SquashfsPatcher::littleEndian32(0xFFFFFFF0)))
                return false;
        } else if (craft == QLatin1String("inode: folder index of 4 GiB")) {
            // An index entry's name length less one, then the name: a metainfo folder's entry of the form f0000.txt.
            if (!patchInodeTable(image, QRegularExpression(QStringLiteral("\\x08\\x00\\x00\\x00f[0-9]{4}\\.txt")),
                                 SquashfsPatcher::littleEndian32(0xFFFFFFF0)))
                return false;
        } else if (craft == QLatin1String("inode: file of 1 TiB")) {
            // The extended inode's 64-bit size, then its sparse byte count and its two names.
            const QByteArray sizeThenLinks = SquashfsPatcher::littleEndian64(quint64(SweeperEntry.size()))
                + SquashfsPatcher::littleEndian64(0) + SquashfsPatcher::littleEndian32(2);
            // Only the 64-bit size is replaced, with 2^40 bytes; the sparse count and the link
            // count stay as found.
            if (!patchInodeTable(image, sizeThenLinks, SquashfsPatcher::littleEndian64(quint64(1) << 40)))
                return false;
        }
        // Crafts not named above, such as none and inode: none, save the loaded image without a
        // patch.
        return image.save(file);
    }

private Q_SLOTS:
    // Each row is a bare ELF header; the expected offset is e_shoff + e_shentsize × e_shnum, the
    // byte after the last section header.
    void imageOffsetIsWhereTheSectionHeadersEnd_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("offset"); // -1: none
        QByteArray wide(64, '\0');
        wide.replace(0, 6, QByteArray("\x7f" "ELF\x02\x01", 6));
        wide[0x28] = 0x00; // e_shoff 0x8000, little-endian
        wide[0x29] = char(0x80);
        wide[0x3A] = 64; // e_shentsize
        wide[0x3C] = 30; // e_shnum
        // 0x8000 + 64 × 30 = 32768 + 1920 = 34688.
        QTest::newRow("64-bit little-endian") << wide << qint64(0x8000 + 64 * 30);
        QByteArray narrow(64, '\0');
        // EI_CLASS 1 and EI_DATA 2 make it 32-bit big-endian: e_shoff is the 4 bytes at 0x20,
        // e_shentsize the 2 at 0x2E and e_shnum the 2 at 0x30.
        narrow.replace(0, 6, QByteArray("\x7f" "ELF\x01\x02", 6));
        narrow[0x22] = 0x10; // e_shoff 0x1000, big-endian
        narrow[0x2F] = 40;   // e_shentsize
        narrow[0x31] = 3;    // e_shnum
        // 0x1000 + 40 × 3 = 4096 + 120 = 4216.
        QTest::newRow("32-bit big-endian") << narrow << qint64(0x1000 + 40 * 3);
        QByteArray huge = wide;
        // With e_shoff all ones, adding the table's size wraps past 64 bits, so no offset comes
        // back.
        for (int i = 0x28; i < 0x30; ++i)
            huge[i] = char(0xff);
        QTest::newRow("offset that overflows") << huge << qint64(-1);
        QByteArray unknownClass = wide;
        // EI_CLASS 3 is neither the 32-bit nor the 64-bit class.
        unknownClass[4] = 3;
        QTest::newRow("unknown class") << unknownClass << qint64(-1);
        QTest::newRow("no ELF") << QByteArray(64, 'A') << qint64(-1);
        // 40 bytes end before the 64-bit header's e_shentsize at 0x3A and e_shnum at 0x3C.
        QTest::newRow("too short") << wide.left(40) << qint64(-1);
    }
    void imageOffsetIsWhereTheSectionHeadersEnd()
    {
        QFETCH(QByteArray, header);
        QFETCH(qint64, offset);
        const std::optional<quint64> found = AppImageContents::imageOffset(header);
        // A missing result becomes -1, so one column holds both outcomes.
        QCOMPARE(found ? qint64(*found) : qint64(-1), offset);
    }

    void realImageGivesItsDesktopEntriesAndAppStreamFiles()
    {
        if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        FixtureTree tree;
        QList<AppImageFixture::Item> items = AppImageFixture::app(QStringLiteral("org.kde.kate"), QStringLiteral("Kate"),
                                                                  QStringLiteral("kate"));
        // A second AppStream file, in the appdata folder rather than in metainfo.
        items.append({QStringLiteral("usr/share/appdata/org.kde.kate.extra.xml"), QByteArray("<component/>")});
        // In metainfo but not .xml, and absent from the expected list.
        items.append({QStringLiteral("usr/share/metainfo/notes.txt"), QByteArray("not AppStream")});
        items.append({QStringLiteral("usr/share/applications/org.kde.kwrite.desktop"),
                      AppImageFixture::desktopEntry(QStringLiteral("KWrite"), QStringLiteral("kwrite"))});
        // Root entries that are links, as linuxdeploy makes them; one leaves the image and is not followed.
        items.append({QStringLiteral("org.kde.kwrite.desktop"), {},
                      QStringLiteral("usr/share/applications/org.kde.kwrite.desktop")});
        items.append({QStringLiteral("escape.desktop"), {}, QStringLiteral("../../etc/hostname")});
        // One byte over MaxDesktopEntryBytes, so it is left out of the entries.
        items.append({QStringLiteral("big.desktop"), QByteArray(AppImageContents::MaxDesktopEntryBytes + 1, '#')});
        const QString file = tree.path(QStringLiteral("Kate-23.08-x86_64.AppImage"));
        QVERIFY(AppImageFixture::make(file, items));

        const std::optional<AppImageContents> contents = AppImageContents::read(file);
        QVERIFY(contents);
        QStringList entries = names(contents->desktopEntries);
        entries.sort();
        // Sorted first, since the order of desktop entries is not what is checked; escape.desktop
        // and big.desktop must be absent.
        QCOMPARE(entries, (QStringList{"org.kde.kate.desktop", "org.kde.kwrite.desktop"}));
        for (const AppImageContents::File &entry : contents->desktopEntries)
            QVERIFY(entry.data.startsWith("[Desktop Entry]"));
        // Compared unsorted: org.kde.kate.appdata.xml, from AppImageFixture::app, comes before the
        // added extra.xml.
        QCOMPARE(names(contents->metainfoFiles), (QStringList{"org.kde.kate.appdata.xml", "org.kde.kate.extra.xml"}));
        QVERIFY(contents->metainfoFiles.first().data.contains("<id>org.kde.kate</id>"));
    }

    // A link to a link is taken in each link's own folder, ".." included, as long as it stays inside the image.
    void linkChainsResolveFromEachLinksFolder()
    {
        if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        FixtureTree tree;
        const QByteArray entry = AppImageFixture::desktopEntry(QStringLiteral("Tiny RDM"), QStringLiteral("tiny-rdm"));
        // com.tinyrdm.app.desktop reaches x.desktop, whose bare target is taken in
        // usr/share/applications. up's target climbs from there to usr, then goes down through
        // share/./applications to the same entry. out's four .. climb past the root. loop's three
        // .. land back on the root loop.desktop, a cycle.
        const QList<AppImageFixture::Item> items{
            {QStringLiteral("usr/share/applications/tiny-rdm.desktop"), entry},
            {QStringLiteral("com.tinyrdm.app.desktop"), {}, QStringLiteral("usr/share/applications/x.desktop")},
            {QStringLiteral("usr/share/applications/x.desktop"), {}, QStringLiteral("tiny-rdm.desktop")},
            {QStringLiteral("up.desktop"), {}, QStringLiteral("usr/share/applications/up.desktop")},
            {QStringLiteral("usr/share/applications/up.desktop"),
             {},
             QStringLiteral("../../share/./applications/tiny-rdm.desktop")},
            {QStringLiteral("out.desktop"), {}, QStringLiteral("usr/share/applications/out.desktop")},
            {QStringLiteral("usr/share/applications/out.desktop"), {}, QStringLiteral("../../../../etc/hostname")},
            {QStringLiteral("loop.desktop"), {}, QStringLiteral("usr/share/applications/loop.desktop")},
            {QStringLiteral("usr/share/applications/loop.desktop"), {}, QStringLiteral("../../../loop.desktop")}};
        const QString file = tree.path(QStringLiteral("tiny-rdm"));
        QVERIFY(AppImageFixture::make(file, items));

        const std::optional<AppImageContents> contents = AppImageContents::read(file);
        QVERIFY(contents);
        QStringList found = names(contents->desktopEntries);
        found.sort();
        // Only the two chains that end at the real entry remain, each read as that entry's bytes.
        QCOMPARE(found, (QStringList{"com.tinyrdm.app.desktop", "up.desktop"}));
        for (const AppImageContents::File &read : contents->desktopEntries)
            QCOMPARE(read.data, entry);
    }

    // However many large files of the kinds read an image holds, those read take MaxReadBytes in all.
    void filesReadFromOneImageTakeTheirBudgetAtMost()
    {
        if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        FixtureTree tree;
        QList<AppImageFixture::Item> items;
        // 12 bytes of <component/> plus MaxReadBytes / 4 − 12 spaces make each file exactly a
        // quarter of the budget, so four fit and a fifth would pass it.
        const QByteArray quarter = "<component/>" + QByteArray(AppImageContents::MaxReadBytes / 4 - 12, ' ');
        for (int i = 0; i < 8; ++i)
            items.append({QStringLiteral("usr/share/metainfo/org.kde.part%1.xml").arg(i), quarter});
        const QString file = tree.path(QStringLiteral("Kate-23.08-x86_64.AppImage"));
        QVERIFY(AppImageFixture::make(file, items));

        const std::optional<AppImageContents> contents = AppImageContents::read(file);
        QVERIFY(contents);
        // Eight files are present, but only part0 to part3 come back.
        QCOMPARE(names(contents->metainfoFiles),
                 (QStringList{"org.kde.part0.xml", "org.kde.part1.xml", "org.kde.part2.xml", "org.kde.part3.xml"}));
    }

    // Files that are no readable AppImage give nothing, whatever they hold.
    void otherFilesGiveNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("image cut short") << "truncated";
        QTest::newRow("runtime alone") << "runtime";
        QTest::newRow("ISO 9660 image after the runtime (type 1)") << "iso";
        QTest::newRow("no ELF") << "text";
        QTest::newRow("empty") << "empty";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("missing") << "missing";
    }
    void otherFilesGiveNothing()
    {
        QFETCH(QString, kind);
        FixtureTree tree;
        const QString file = tree.path(QStringLiteral("pot_3.0.6_amd64.AppImage"));
        QByteArray runtime;
        // Any ELF serves as a runtime; if /usr/bin/true cannot be read, runtime stays empty.
        if (QFile elf(QStringLiteral("/usr/bin/true")); elf.open(QIODevice::ReadOnly))
            runtime = elf.readAll();
        if (kind == QLatin1String("truncated")) {
            if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
                QSKIP(qPrintable(missing));
            QVERIFY(AppImageFixture::make(file, AppImageFixture::app(QStringLiteral("pot"), QStringLiteral("Pot"),
                                                                     QStringLiteral("pot"))));
            // Built whole, then cut so the image ends early.
            QVERIFY(AppImageFixture::cutShort(file));
        } else if (kind == QLatin1String("runtime")) {
            tree.file(QStringLiteral("pot_3.0.6_amd64.AppImage"), runtime);
        } else if (kind == QLatin1String("iso")) {
            // 64 KiB holding the ISO 9660 identifier CD001 at 0x8001, where the first volume
            // descriptor sits at sector 16 of 2048 bytes.
            QByteArray iso(64 * 1024, '\0');
            iso.replace(0x8001, 5, "CD001");
            tree.file(QStringLiteral("pot_3.0.6_amd64.AppImage"), runtime + iso);
        } else if (kind == QLatin1String("text")) {
            tree.file(QStringLiteral("pot_3.0.6_amd64.AppImage"), QByteArray("#!/bin/sh\necho pot\n").repeated(10));
        } else if (kind == QLatin1String("empty")) {
            tree.file(QStringLiteral("pot_3.0.6_amd64.AppImage"), QByteArray());
        } else if (kind == QLatin1String("fifo")) {
            tree.fifo(QStringLiteral("pot_3.0.6_amd64.AppImage"));
        }
        // For missing, nothing was written, so the path does not exist.
        QVERIFY(!AppImageContents::read(file));
    }

    // An image's tables and inodes claim what they like; a read, in a process whose address space may grow by
    // HeadroomMb, refuses what cannot be true or lies past the caps, and costs a few MB at most either way.
    void craftedImageCostsAFewMegabytesAtMost_data()
    {
        QTest::addColumn<QString>("craft");
        QTest::addColumn<QString>("found");
        // The helper's first line for an intact Kate image: its one desktop entry and one metainfo
        // file.
        const QString kate = QStringLiteral("entries: org.kde.kate.desktop metainfo: 1");
        QTest::newRow("real image") << "none" << kate;
        // 2^27 entries of 16 bytes claim 2 GiB of table.
        QTest::newRow("fragment table of 2^27 entries, its index in the file") << "fragments 2^27" << "unreadable";
        QTest::newRow("fragment table of 0xFFFFFFFF entries") << "fragments 0xFFFFFFFF" << "unreadable";
        QTest::newRow("fragment table past the cap, its index in the file") << "fragments past the cap"
                                                                             << "unreadable";
        // Its entries are zeros: the files kept in fragments read as zeros.
        QTest::newRow("fragment table at the cap") << "fragments at the cap" << kate;
        QTest::newRow("id table of 65535 ids") << "ids 0xFFFF" << "unreadable";
        QTest::newRow("0xFFFFFFFF inodes in an export table") << "inodes 0xFFFFFFFF exportable" << "unreadable";
        QTest::newRow("0xFFFFFFFF inodes, no export table") << "inodes 0xFFFFFFFF" << "unreadable";
        QTest::newRow("directory table past the end") << "directory table past the end" << "unreadable";
        QTest::newRow("directory table where the inode table starts") << "directory table at the inode table"
                                                                        << "unreadable";
        const QString all = QStringLiteral("org.kde.kate.desktop,org.kde.sweeper.desktop,org.kde.kwrite.desktop");
        // The patchable image unpatched: all three entries, Sweeper's through its second name.
        QTest::newRow("real image with extended inodes") << "inode: none" << "entries: " + all + " metainfo: 1";
        QTest::newRow("link whose target claims 4 GiB")
            << "inode: link target of 4 GiB" << "entries: org.kde.kate.desktop,org.kde.sweeper.desktop metainfo: 1";
        QTest::newRow("folder whose index claims 4 GiB of names")
            << "inode: folder index of 4 GiB" << "entries: " + all + " metainfo: 0";
        QTest::newRow("desktop entry whose extended inode claims 1 TiB")
            << "inode: file of 1 TiB" << "entries: org.kde.kate.desktop,org.kde.kwrite.desktop metainfo: 1";
    }
    void craftedImageCostsAFewMegabytesAtMost()
    {
        QFETCH(QString, craft);
        QFETCH(QString, found);
        if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        FixtureTree tree;
        const QString file = tree.path(QStringLiteral("Kate-23.08-x86_64.AppImage"));
        // Qualified because the fetched QString craft hides the static method of the same name.
        QVERIFY(AppImageContentsTest::craft(craft, file));

        // The read runs in its own process, so the peak it reports is the read's and not the
        // test's.
        QProcess reader;
        reader.start(HelperProgram::path(QStringLiteral("appimage-read")), {QString::number(HeadroomMb), file});
        QVERIFY(reader.waitForFinished(60000));
        QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
                 reader.readAllStandardError().constData());
        const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Line one is the result in the form the data rows give, line two the peak.
        QCOMPARE(lines.value(0), found);
        QVERIFY(lines.value(1).startsWith(QLatin1String("peak-kb: ")));
#ifdef QUILLMERE_SANITIZE_THREAD
        QSKIP("ThreadSanitizer's shadow memory counts in the peak");
#endif
        // mid(9) drops the nine characters of "peak-kb: ".
        const qint64 peakKb = lines.value(1).mid(9).toLongLong();
        // FewMegabytesKb is 8 × 1024 KB, that is 8 MiB.
        QVERIFY2(peakKb < FewMegabytesKb, qPrintable(lines.value(1)));
    }
};

QUILLMERE_TEST(AppImageContentsTest)
#include "tst_AppImageContents.moc"
