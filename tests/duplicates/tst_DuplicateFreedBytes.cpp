#include "DuReference.h"
#include "DuplicatePage.h"
#include "TestRegistry.h"

#include "foundation/FormatBytes.h"
#include "foundation/HistoryService.h"
#include "foundation/StatLabel.h"
#include "foundation/Theme.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <optional>

// What a duplicate deletion says it frees, before and after, against `du -sk` of what moved; and what the page
// lists once copies went missing or changed under it.
class DuplicateFreedBytesTest : public QObject
{
    Q_OBJECT

    static constexpr qint64 SparseSize = qint64(8) << 20;

    // What paths add to one `du -sk` of the names that stay: a block another name keeps counts there, once (du
    // prints nothing for a name whose blocks it has counted already).
    static qint64 duAfter(const QStringList &keepers, const QStringList &paths)
    {
        return paths.isEmpty() ? 0 : DuReference::total(keepers + paths) - DuReference::total(keepers);
    }

    // SparseSize bytes with 64 KiB of data 1 MiB in, the rest a hole: the same content in every copy.
    static bool makeSparse(const QString &path)
    {
        QFile file(path);
        const QByteArray data(64 * 1024, 's');
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(SparseSize) && file.seek(1 << 20)
               && file.write(data) == data.size();
    }

    // In any order: the walk meets a folder's entries in the order it lists them.
    static QStringList listedPaths(const DuplicatePage &page, bool markedOnly)
    {
        QStringList paths;
        for (int row = 0; row < page.model()->rowCount(); ++row) {
            const QModelIndex index = page.model()->index(row);
            const QString path = index.data(DuplicateListModel::PathRole).toString();
            if (!path.isEmpty() && (!markedOnly || !index.data(DuplicateListModel::KeepRole).toBool()))
                paths.append(path);
        }
        paths.sort();
        return paths;
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Four copies, a and b kept, c and d marked; the row's change happens after the scan unless it says otherwise.
    void whatADeletionFreesIsWhatMoved_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("stillMarked");
        QTest::addColumn<QString>("said"); // the outcome after its figures
        const QStringList ab{"a/copy.bin", "b/copy.bin"};
        const QStringList cd{"c/copy.bin", "d/copy.bin"};
        const QStringList c{"c/copy.bin"};
        const QString oneStayed = QStringLiteral(" \u00b7 1 could not be moved");
        QTest::newRow("plain copies") << "none" << cd << ab << QStringList() << QString();
        QTest::newRow("sparse copies") << "sparse" << cd << ab << QStringList() << QString();
        QTest::newRow("a copy with another name outside the scan")
            << "hard link" << cd << ab << QStringList() << QString();
        // Gone from its path is done, but neither moved nor freed here.
        QTest::newRow("a copy another program moved away")
            << "vanish" << c << ab << QStringList() << QStringLiteral(" \u00b7 1 was no longer there");
        QTest::newRow("a copy changed since the scan")
            << "change" << c << ab << QStringList() << oneStayed + ": it changed since the scan";
        QTest::newRow("a copy the Trash refuses") << "refuse" << c << ab + QStringList{"d/copy.bin"}
                                                  << QStringList{"d/copy.bin"} << oneStayed + ". Permission denied.";
        QTest::newRow("a kept copy another program moved away")
            << "kept vanish" << cd << QStringList() << QStringList() << QString();
    }
    void whatADeletionFreesIsWhatMoved()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, moved);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, stillMarked);
        QFETCH(QString, said);
        DuplicatePage page(QList<QStringList>{{"a/copy.bin", "b/copy.bin", "c/copy.bin", "d/copy.bin"}});
        const QString d = page.home.path("d/copy.bin");
        QStringList keepers;
        if (change == "sparse") {
            for (const char *copy : {"a", "b", "c", "d"})
                QVERIFY(makeSparse(page.home.path(QString::fromLatin1(copy) + "/copy.bin")));
        } else if (change == "hard link") {
            keepers.append(page.outside.hardLink("other name", d));
            QVERIFY(!keepers.constFirst().isEmpty());
        }
        QVERIFY(page.scan());
        page.toggle("c/copy.bin");
        page.toggle("d/copy.bin");

        // Before: the bar, "To delete" and the confirmation give the disk space the marked copies hold.
        const qint64 marked = duAfter(keepers, {page.home.path("c/copy.bin"), d});
        QCOMPARE(page.service->markedBytes(page.service->groupIds()), marked);
        const QString markedText = formatBytes(marked);
        QCOMPARE(page.view->deleteBarText(), QStringLiteral("2 files marked for deletion (%1)").arg(markedText));
        QCOMPARE(page.view->toDeleteStat()->value(), QStringLiteral("2 files (%1)").arg(markedText));
        page.view->requestDeletion();
        QVERIFY(page.view->confirmation()->text().startsWith(QStringLiteral("Move 2 files (%1) to Trash?").arg(markedText)));
        if (change == "sparse")
            QVERIFY2(marked < 2 * SparseSize / 8, qPrintable(formatBytes(marked)));

        if (change == "vanish") {
            QVERIFY(QFile::rename(d, page.outside.path("moved away")));
        } else if (change == "change") {
            page.home.file("d/copy.bin", QByteArray(1000, 'z'));
            QVERIFY(FixtureTree::setModified(d, QDateTime::currentDateTimeUtc().addSecs(60)));
        } else if (change == "refuse") {
            page.trash.setFailingPaths({d});
        } else if (change == "kept vanish") {
            QVERIFY(QFile::rename(page.home.path("b/copy.bin"), page.outside.path("moved away")));
        }

        QSignalSpy finished(page.service.get(), &DuplicateService::deletionFinished);
        page.confirmButton("Move to Trash")->click();
        QVERIFY(finished.wait(10000));
        const auto deletion = finished.constFirst().constFirst().value<DuplicateService::Deletion>();
        QStringList movedPaths;
        for (const QString &relative : moved)
            movedPaths.append(page.home.path(relative));
        QStringList movedInOrder = deletion.movedPaths;
        movedInOrder.sort();
        QCOMPARE(movedInOrder, movedPaths);
        const qsizetype failed = change == "vanish" ? 0 : 2 - moved.size();
        QCOMPARE(deletion.failureLines.size(), failed);

        // After: the result, the log and the history give what du counts of the trashed copies.
        const qint64 freed = duAfter(keepers, page.trash.trashedPaths());
        QCOMPARE(deletion.freedBytes, freed);
        const QString outcome = moved.size() == 1
            ? QStringLiteral("Moved 1 duplicate copy to the Trash (%1)").arg(formatBytes(freed)) + said
            : QStringLiteral("Moved 2 duplicate copies to the Trash (%1)").arg(formatBytes(freed)) + said;
        QCOMPARE(page.view->outcomeText(), outcome);
        QLabel *outcomeLabel = nullptr;
        for (QLabel *label : page.view->findChildren<QLabel *>()) {
            if (label->text() == outcome)
                outcomeLabel = label;
        }
        QVERIFY(outcomeLabel);
        QCOMPARE(outcomeLabel->palette().color(QPalette::WindowText), failed > 0 ? Theme::red() : Theme::textMuted());
        QCOMPARE(page.log.lastText("Duplicates"), QStringLiteral("Deleted %1 duplicate files (%2 bytes); %3 failures")
                                                   .arg(moved.size())
                                                   .arg(freed)
                                                   .arg(failed));
        // Found by its paths: the shared history follows the file of an earlier row's home too.
        const auto recorded = [&deletion]() -> std::optional<HistoryEntry> {
            for (const HistoryEntry &entry : HistoryService::shared().entries()) {
                if (entry.kind == HistoryEntry::Kind::DuplicateDelete && entry.paths == deletion.movedPaths)
                    return entry;
            }
            return std::nullopt;
        };
        QTRY_VERIFY(recorded().has_value());
        QCOMPARE(recorded()->bytesAffected, freed);

        // Rows stand only for files that are still the ones the scan read.
        QStringList expectedListed;
        for (const QString &relative : listed)
            expectedListed.append(page.home.path(relative));
        QCOMPARE(listedPaths(page, false), expectedListed);
        QStringList markedPaths;
        for (const QString &relative : stillMarked)
            markedPaths.append(page.home.path(relative));
        QCOMPARE(listedPaths(page, true), markedPaths);
        QCOMPARE(page.service->markedForDeletion(), QSet<QString>(markedPaths.cbegin(), markedPaths.cend()));
    }
};

QUILLMERE_TEST(DuplicateFreedBytesTest)
#include "tst_DuplicateFreedBytes.moc"
