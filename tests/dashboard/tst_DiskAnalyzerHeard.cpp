// What a screen reader hears of the Disk Analyzer's keys: a folder opened or left says its name and what it holds, a
// move to the Trash says what went, and the keyboard that was on the rows goes on from the row that says where it is.

#include "AccessibleEvents.h"
#include "AnalyzerFixture.h"
#include "TestRegistry.h"

#include "dashboard/AnalyzerEntriesList.h"
#include "dashboard/AnalyzerEntriesModel.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

using AnalyzerFixture::childNamed;
using AnalyzerFixture::Fixture;
using AnalyzerFixture::Timeout;

// The keyboard's place as a screen reader names it: the current row of a focused list, else the control.
int analyzerRowOf(const DiskAnalyzerView &view, const FileEntry &entry)
{
    const QList<FileEntry> children = view.sortedChildren();
    for (int row = 0; row < children.size(); ++row) {
        if (children.at(row).id == entry.id)
            return row;
    }
    return -1;
}

QString analyzerKeyboardPlace()
{
    QWidget *focused = QApplication::focusWidget();
    if (const auto *list = qobject_cast<AnalyzerEntriesList *>(focused))
        return list->currentIndex().data(Qt::AccessibleTextRole).toString();
    return focused ? QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name) : QString();
}

} // namespace

class DiskAnalyzerHeardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysAreHeard_data()
    {
        QTest::addColumn<QStringList>("steps");
        // Patterns of the whole text: what is announced, in order, and where the keyboard is after.
        QTest::addColumn<QStringList>("announced");
        QTest::addColumn<QString>("keyboard");
        // open:NAME presses Return on the row, back presses Backspace, home opens the root by its crumb, trash:NAME
        // and gone:NAME move the row's item to the Trash, the second after the item went by itself.
        QTest::newRow("a folder opened") << QStringList{"open:media"} << QStringList{"media: 1 items, .+ KB"}
                                         << "clip\\.mp4, .+";
        QTest::newRow("a folder opened that was not listed yet")
            << QStringList{"open:docs", "open:old"} << QStringList{"docs: 3 items, .+", "old: 2 items, .+"}
            << "inner, .+";
        QTest::newRow("back to the folder left")
            << QStringList{"open:media", "back"} << QStringList{"media: .+", "root: 3 items, .+"} << "media, .+";
        QTest::newRow("home by its crumb")
            << QStringList{"open:docs", "home"} << QStringList{"docs: .+", "root: 3 items, .+"} << "";
        QTest::newRow("an item moved to the Trash")
            << QStringList{"trash:big.iso"} << QStringList{"Moved \u201cbig\\.iso\u201d to the Trash"} << "media, .+";
        QTest::newRow("an item gone by itself")
            << QStringList{"gone:big.iso"} << QStringList{"\u201cbig\\.iso\u201d was no longer there"} << "media, .+";
        QTest::newRow("the last item of a folder")
            << QStringList{"open:media", "trash:clip.mp4"}
            << QStringList{"media: .+", "Moved \u201cclip\\.mp4\u201d to the Trash"} << "\\.\\.  root";
    }
    void keysAreHeard()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, announced);
        QFETCH(QString, keyboard);
        Fixture f;
        f.scan();
        const std::unique_ptr<DiskAnalyzerView> shown = f.openWithKeys();
        QVERIFY(shown);
        DiskAnalyzerView &view = *shown;
        AnalyzerEntriesList *list = view.entriesList();

        const AccessibleEvents heard;
        for (const QString &step : std::as_const(steps)) {
            const QString name = step.section(u':', 1);
            const FileEntry entry = childNamed(view, name);
            if (step.startsWith(u"open:")) {
                list->setCurrentIndex(view.entriesModel()->index(analyzerRowOf(view, entry), 0));
                QTest::keyClick(list, Qt::Key_Return);
                QTRY_VERIFY_WITH_TIMEOUT(!view.isScanningDeeper(), Timeout);
            } else if (step == u"back") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            } else if (step == u"home") {
                view.goHome();
            } else {
                if (step.startsWith(u"gone:"))
                    QVERIFY(QFile::remove(entry.path));
                list->setCurrentIndex(view.entriesModel()->index(analyzerRowOf(view, entry), 0));
                QSignalSpy finished(&view, &DiskAnalyzerView::trashFinished);
                view.moveToTrash(entry);
                QVERIFY(finished.wait(Timeout));
            }
            // Each key comes in a turn of the event loop of its own.
            QCoreApplication::processEvents();
        }
        const QStringList said = heard.announcedIn(&view);
        QCOMPARE(said.size(), announced.size());
        for (qsizetype i = 0; i < said.size(); ++i) {
            QVERIFY2(
                QRegularExpression(QRegularExpression::anchoredPattern(announced.at(i))).match(said.at(i)).hasMatch(),
                qPrintable(said.at(i)));
        }
        if (!keyboard.isEmpty()) {
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(keyboard))
                         .match(analyzerKeyboardPlace())
                         .hasMatch(),
                     qPrintable(analyzerKeyboardPlace()));
        }
    }
};

QUILLMERE_TEST(DiskAnalyzerHeardTest)
#include "tst_DiskAnalyzerHeard.moc"
