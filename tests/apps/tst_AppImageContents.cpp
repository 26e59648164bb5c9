#include "AppImageFixture.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/AppImageContents.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

// What an AppImage's own image says, read from the SquashFS image behind its runtime, over real images made
// with mksquashfs and over files that are no such image.
class AppImageContentsTest : public QObject
{
    Q_OBJECT

private:
    static QStringList names(const QList<AppImageContents::File> &files)
    {
        QStringList listed;
        for (const AppImageContents::File &file : files)
            listed.append(file.name);
        return listed;
    }

private Q_SLOTS:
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
        QTest::newRow("64-bit little-endian") << wide << qint64(0x8000 + 64 * 30);
        QByteArray narrow(64, '\0');
        narrow.replace(0, 6, QByteArray("\x7f" "ELF\x01\x02", 6));
        narrow[0x22] = 0x10; // e_shoff 0x1000, big-endian
        narrow[0x2F] = 40;   // e_shentsize
        narrow[0x31] = 3;    // e_shnum
        QTest::newRow("32-bit big-endian") << narrow << qint64(0x1000 + 40 * 3);
        QByteArray huge = wide;
        for (int i = 0x28; i < 0x30; ++i)
            huge[i] = char(0xff);
        QTest::newRow("offset that overflows") << huge << qint64(-1);
        QByteArray unknownClass = wide;
        unknownClass[4] = 3;
        QTest::newRow("unknown class") << unknownClass << qint64(-1);
        QTest::newRow("no ELF") << QByteArray(64, 'A') << qint64(-1);
        QTest::newRow("too short") << wide.left(40) << qint64(-1);
    }
    void imageOffsetIsWhereTheSectionHeadersEnd()
    {
        QFETCH(QByteArray, header);
        QFETCH(qint64, offset);
        const std::optional<quint64> found = AppImageContents::imageOffset(header);
        QCOMPARE(found ? qint64(*found) : qint64(-1), offset);
    }

    void realImageGivesItsDesktopEntriesAndAppStreamFiles()
    {
        if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        FixtureTree tree;
        QList<AppImageFixture::Item> items = AppImageFixture::app(QStringLiteral("org.kde.kate"), QStringLiteral("Kate"),
                                                                  QStringLiteral("kate"));
        items.append({QStringLiteral("usr/share/appdata/org.kde.kate.extra.xml"), QByteArray("<component/>")});
        items.append({QStringLiteral("usr/share/metainfo/notes.txt"), QByteArray("not AppStream")});
        items.append({QStringLiteral("usr/share/applications/org.kde.kwrite.desktop"),
                      AppImageFixture::desktopEntry(QStringLiteral("KWrite"), QStringLiteral("kwrite"))});
        // Root entries that are links, as linuxdeploy makes them; one leaves the image and is not followed.
        items.append({QStringLiteral("org.kde.kwrite.desktop"), {},
                      QStringLiteral("usr/share/applications/org.kde.kwrite.desktop")});
        items.append({QStringLiteral("escape.desktop"), {}, QStringLiteral("../../etc/hostname")});
        items.append({QStringLiteral("big.desktop"), QByteArray(AppImageContents::MaxDesktopEntryBytes + 1, '#')});
        const QString file = tree.path(QStringLiteral("Kate-23.08-x86_64.AppImage"));
        QVERIFY(AppImageFixture::make(file, items));

        const std::optional<AppImageContents> contents = AppImageContents::read(file);
        QVERIFY(contents);
        QStringList entries = names(contents->desktopEntries);
        entries.sort();
        QCOMPARE(entries, (QStringList{"org.kde.kate.desktop", "org.kde.kwrite.desktop"}));
        for (const AppImageContents::File &entry : contents->desktopEntries)
            QVERIFY(entry.data.startsWith("[Desktop Entry]"));
        QCOMPARE(names(contents->metainfoFiles), (QStringList{"org.kde.kate.appdata.xml", "org.kde.kate.extra.xml"}));
        QVERIFY(contents->metainfoFiles.first().data.contains("<id>org.kde.kate</id>"));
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
        if (QFile elf(QStringLiteral("/usr/bin/true")); elf.open(QIODevice::ReadOnly))
            runtime = elf.readAll();
        if (kind == QLatin1String("truncated")) {
            if (const QString missing = AppImageFixture::missing(); !missing.isEmpty())
                QSKIP(qPrintable(missing));
            QVERIFY(AppImageFixture::make(file, AppImageFixture::app(QStringLiteral("pot"), QStringLiteral("Pot"),
                                                                     QStringLiteral("pot"))));
            QVERIFY(AppImageFixture::cutShort(file));
        } else if (kind == QLatin1String("runtime")) {
            tree.file(QStringLiteral("pot_3.0.6_amd64.AppImage"), runtime);
        } else if (kind == QLatin1String("iso")) {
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
        QVERIFY(!AppImageContents::read(file));
    }
};

QUILLMERE_TEST(AppImageContentsTest)
#include "tst_AppImageContents.moc"
