#include "FakeFileSavePicker.h"
#include "FakeFileViewer.h"
#include "RemovalFixture.h"
#include "TestRegistry.h"

#include "apps/AppCsvExport.h"
#include "apps/AppListFilter.h"
#include "apps/AppManagerListModel.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerRowDelegate.h"
#include "apps/AppManagerTab.h"
#include "apps/AppManagerTabBar.h"
#include "apps/AppPathLink.h"
#include "apps/AppManagerView.h"
#include "apps/AppSizeBar.h"
#include "apps/BulkSelectionPanel.h"
#include "apps/GhostDetailPane.h"
#include "apps/ResultBanner.h"
#include "apps/UninstallSheet.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/FormatBytes.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/FileViewer.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

RealInstalledApp app(const QString &name, qint64 size, std::optional<QDateTime> lastUsed = std::nullopt)
{
    RealInstalledApp record;
    record.id = QUuid::createUuid();
    record.name = name;
    record.size = size;
    record.lastUsed = lastUsed;
    return record;
}

GhostApp ghost(const QString &name, const QString &bundleId, const QList<qint64> &sizes = {10})
{
    GhostApp record;
    record.id = QUuid::createUuid();
    record.inferredName = name;
    record.bundleID = bundleId;
    for (qint64 size : sizes)
        record.files.append(AssociatedFile::make(QStringLiteral("/h/Library/Caches/") + bundleId, QStringLiteral("Cache"),
                                                 size, {}));
    return record;
}

QStringList names(const QList<RealInstalledApp> &apps)
{
    QStringList found;
    for (const RealInstalledApp &each : apps)
        found.append(each.name);
    return found;
}

using Sort = AppManagerController::SortOption;

} // namespace

// Filtering, ordering and the CSV files, without widgets.
class AppManagerListsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchIsLiteralAndUntrimmed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QString() << QStringList{"Big App", "note", "a.*b"};
        QTest::newRow("space") << QStringLiteral(" ") << QStringList{"Big App"};
        QTest::newRow("case") << QStringLiteral("NOTE") << QStringList{"note"};
        QTest::newRow("regex is literal") << QStringLiteral(".*") << QStringList{"a.*b"};
        QTest::newRow("bundle ID is not searched") << QStringLiteral("com.") << QStringList{};
    }
    void searchIsLiteralAndUntrimmed()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QList<RealInstalledApp> apps{app(QStringLiteral("Big App"), 3), app(QStringLiteral("note"), 2),
                                     app(QStringLiteral("a.*b"), 1)};
        apps[1].bundleID = QStringLiteral("com.note");
        QCOMPARE(names(AppListFilter::filteredApps(apps, text, Sort::Size)), expected);
    }

    void ghostsMatchNameOrBundleId()
    {
        const QList<GhostApp> ghosts{ghost(QStringLiteral("Old"), QStringLiteral("com.vendor.old")),
                                     ghost(QStringLiteral("Other"), QStringLiteral("org.other"))};
        const QList<GhostApp> found = AppListFilter::filteredGhosts(ghosts, QStringLiteral("VENDOR"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().inferredName, QStringLiteral("Old"));
        QCOMPARE(AppListFilter::filteredGhosts(ghosts, QString()).size(), 2);
    }

    void ordersAreStable_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name: upper-case initials first, composed form")
            << int(Sort::Name) << QStringList{"Zed", "b-two", "b-two", QStringLiteral("e\u0301a"), QStringLiteral("\u00e9b")};
        QTest::newRow("size: descending, ties keep order")
            << int(Sort::Size) << QStringList{QStringLiteral("\u00e9b"), "b-two", "Zed", "b-two", QStringLiteral("e\u0301a")};
        QTest::newRow("last used: undated last in their order")
            << int(Sort::LastUsed) << QStringList{"Zed", "b-two", QStringLiteral("\u00e9b"), "b-two", QStringLiteral("e\u0301a")};
    }
    void ordersAreStable()
    {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        const QDateTime day(QDate(2026, 1, 1), QTime(12, 0));
        QList<RealInstalledApp> apps{app(QStringLiteral("\u00e9b"), 50), app(QStringLiteral("b-two"), 20, day),
                                     app(QStringLiteral("Zed"), 20, day.addDays(3)), app(QStringLiteral("b-two"), 10),
                                     app(QStringLiteral("e\u0301a"), 5)};
        QCOMPARE(names(AppListFilter::filteredApps(apps, QString(), Sort(order))), expected);
        // Equal names keep the service's order: the 20-byte one first.
        if (Sort(order) == Sort::Name)
            QCOMPARE(AppListFilter::filteredApps(apps, QString(), Sort::Name).at(1).size, 20);
    }

    void categoriesHaveSymbolsAndColours()
    {
        QCOMPARE(AppListFilter::categoryIcon(QStringLiteral("Cache")), QStringLiteral("archivebox.fill"));
        QCOMPARE(AppListFilter::categoryIcon(QStringLiteral("cache")), QStringLiteral("folder.fill"));
        QCOMPARE(AppListFilter::categoryColor(QStringLiteral("Other")), Theme::blue());
        QCOMPARE(AppListFilter::categoryColor(QStringLiteral("Container")), Theme::green());
    }

    void csvQuotesOnlyWhatNeedsIt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << QStringLiteral("Notes") << QStringLiteral("Notes");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("comma") << QStringLiteral("A, B") << QStringLiteral("\"A, B\"");
        QTest::newRow("quote") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \"\"hi\"\"\"");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("\"a\rb\"");
    }
    void csvQuotesOnlyWhatNeedsIt()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(AppCsvExport::field(value), field);
    }

    void installedCsvHasRawSizesAndRelativeDates()
    {
        const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
        RealInstalledApp first = app(QStringLiteral("Comma, App"), 1048576, now.addDays(-45));
        first.version = QStringLiteral("1.0");
        first.bundleID = QStringLiteral("com.comma");
        first.cacheSize = 1;
        first.supportSize = 2;
        first.preferencesSize = 3;
        first.containerSize = 4;
        first.path = QStringLiteral("/Applications/Comma, App.app");
        const QByteArray csv = AppCsvExport::installedCsv({first, app(QStringLiteral("Plain"), 0)}, now);
        QCOMPARE(csv,
                 QByteArray("Name,Version,Bundle ID,App Size,Cache Size,Support Size,Preferences Size,Container Size,"
                            "Total Size,Last Used,Path\n"
                            "\"Comma, App\",1.0,com.comma,1048576,1,2,3,4,1048586,1 months ago,"
                            "\"/Applications/Comma, App.app\"\n"
                            "Plain,,,0,0,0,0,0,0,Unknown,\n"));
        QCOMPARE(AppCsvExport::installedCsv({}, now), QByteArray("Name,Version,Bundle ID,App Size,Cache Size,Support Size,"
                                                                 "Preferences Size,Container Size,Total Size,Last Used,Path\n"));
    }

    void ghostCsvHasOneRowPerFile()
    {
        const QByteArray csv = AppCsvExport::ghostCsv({ghost(QStringLiteral("Old"), QStringLiteral("com.old"), {1, 2, 3}),
                                                       ghost(QStringLiteral("Bare"), QStringLiteral("com.bare"), {})});
        const QList<QByteArray> lines = csv.split('\n');
        QCOMPARE(lines.size(), 5); // header, three rows, the empty rest after the last line feed
        QCOMPARE(lines.at(0), QByteArray("App Name,Bundle ID,Category,Size,File Path"));
        QCOMPARE(lines.at(3), QByteArray("Old,com.old,Cache,3,/h/Library/Caches/com.old"));
        QVERIFY(lines.at(4).isEmpty());
    }

    void writeReplacesOrFailsWithAReason()
    {
        FixtureTree tree;
        const QString target = tree.file(QStringLiteral("out/list.csv"), QByteArray("old"));
        QVERIFY(!AppCsvExport::write(target, "new"));
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("new"));

        // A folder in the way of the file: the folder stays as it was.
        const QString folder = tree.folder(QStringLiteral("taken.csv"));
        tree.file(QStringLiteral("taken.csv/inside"), QByteArray("kept"));
        std::optional<QString> reason = AppCsvExport::write(folder, "newer");
        QVERIFY(reason && !reason->isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFile::exists(folder + QStringLiteral("/inside")));
        // No folder to write in.
        reason = AppCsvExport::write(target + QStringLiteral("/below.csv"), "x");
        QVERIFY(reason && !reason->isEmpty());
    }

    void sizeBarsKeepTwoPoints()
    {
        QCOMPARE(AppSizeBar::fillWidth(200, 0, 1), 2.0);
        QCOMPARE(AppSizeBar::fillWidth(200, 1, 1000), 2.0);
        QCOMPARE(AppSizeBar::fillWidth(200, 500, 1000), 100.0);
        QCOMPARE(AppSizeBar::fillWidth(200, 1000, 1000), 200.0);
    }

    void modelPassesTheTester()
    {
        AppManagerListModel apps(AppManagerListModel::Kind::Installed);
        QAbstractItemModelTester appTester(&apps, QAbstractItemModelTester::FailureReportingMode::QtTest);
        apps.setApps({app(QStringLiteral("One"), 1), app(QStringLiteral("Two"), 2)});
        apps.setShownId(apps.idAt(1));
        QVERIFY(apps.index(1).data(AppManagerListModel::ShownRole).toBool());
        QCOMPARE(apps.index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("One"));
        AppManagerListModel ghosts(AppManagerListModel::Kind::Ghosts);
        QAbstractItemModelTester ghostTester(&ghosts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ghosts.setGhosts({ghost(QStringLiteral("Old"), QStringLiteral("com.old"))});
        QCOMPARE(ghosts.index(0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
};

// The page over a real service on a throw-away root and home.
class AppManagerPageTest : public QObject
{
    Q_OBJECT

private:
    struct Page {
        RemovalFixture fixture;
        FakeFileViewer viewer;
        std::unique_ptr<AppManagerView> view;

        Page() { FileViewer::setInstance(&viewer); }
        ~Page()
        {
            view.reset();
            FileViewer::setInstance(nullptr);
        }
        bool open()
        {
            view = std::make_unique<AppManagerView>(nullptr, fixture.service);
            view->resize(1100, 700);
            view->show();
            return QTest::qWaitFor([this] { return !fixture.service.isLoading(); }, 10000);
        }
        AppManagerController &controller() { return view->controller(); }
        template<typename T>
        T *find(const QString &name) const
        {
            return view->findChild<T *>(name);
        }
    };

    // The sheet's column from the top: "layout" for a nested layout, "divider" for a one-point line, else
    // the widget's object name.
    static QStringList sheetSections(UninstallSheet *sheet)
    {
        QStringList sections;
        for (int i = 0; i < sheet->layout()->count(); ++i) {
            const QWidget *widget = sheet->layout()->itemAt(i)->widget();
            sections.append(!widget ? QStringLiteral("layout")
                                    : widget->maximumHeight() == 1 ? QStringLiteral("divider") : widget->objectName());
        }
        return sections;
    }

    // The controls Tab visits from start until it comes back, by accessible name.
    static QMap<QString, QWidget *> tabStops(QWidget *start)
    {
        QMap<QString, QWidget *> stops;
        start->window()->activateWindow();
        if (!QTest::qWaitFor([start] { return QApplication::activeWindow() == start->window(); }))
            return stops;
        start->setFocus(Qt::TabFocusReason);
        QWidget *first = QApplication::focusWidget();
        QWidget *focus = first;
        for (int step = 0; focus && step < 100; ++step) {
            stops.insert(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name), focus);
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
            if (focus == first)
                break;
        }
        return stops;
    }

    // The names among wanted that are no stop, and a note for any stop without a name.
    static QString missingStops(const QMap<QString, QWidget *> &stops, const QStringList &wanted)
    {
        QStringList missing;
        for (const QString &name : wanted) {
            if (!stops.contains(name))
                missing.append(name);
        }
        if (stops.contains(QString()))
            missing.append(QStringLiteral("(a stop without a name)"));
        return missing.isEmpty() ? QString()
                                 : missing.join(u',') + QStringLiteral(" among ") + stops.keys().join(u',');
    }

private Q_SLOTS:
    void withoutAppsTheInstalledTabExplains()
    {
        Page page;
        QVERIFY(page.open());
        auto *empty = page.find<QWidget>(QStringLiteral("installedEmpty"));
        QVERIFY(empty && empty->isVisible());
        QStringList texts;
        for (QLabel *label : empty->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("No applications found")));
        QVERIFY(texts.contains(QStringLiteral("The App Manager lists Flatpak apps and AppImages.")));
        QCOMPARE(page.view->detail(), AppManagerView::Detail::Placeholder);
    }

    void detailAreaFollowsChecksAndShownRecord()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        page.fixture.addApp(QStringLiteral("Beta"), 2000);
        QVERIFY(page.open());
        const RealInstalledApp alpha = *page.fixture.appNamed(QStringLiteral("Alpha"));
        const RealInstalledApp beta = *page.fixture.appNamed(QStringLiteral("Beta"));
        QCOMPARE(page.view->installedList()->rows()->rowCount(), 2);

        page.fixture.service.toggleAppSelection(alpha.id);
        QCOMPARE(page.view->detail(), AppManagerView::Detail::Placeholder);
        page.controller().selectApp(beta.id);
        QCOMPARE(page.view->detail(), AppManagerView::Detail::AppPane);
        page.fixture.service.toggleAppSelection(beta.id);
        QCOMPARE(page.view->detail(), AppManagerView::Detail::BulkPanel);
        auto *panel = qobject_cast<BulkSelectionPanel *>(page.view->detailWidget());
        QVERIFY(panel);
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("bulkTitle"))->text(), QStringLiteral("2 apps selected"));
        // The panel's remove button drops one: back to the shown app's pane.
        Q_EMIT panel->list()->toggleRequested(alpha.id);
        QCOMPARE(page.view->detail(), AppManagerView::Detail::AppPane);
    }

    void searchHidesTheShownAppForGood()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        page.fixture.addApp(QStringLiteral("Beta"), 2000);
        QVERIFY(page.open());
        page.controller().selectApp(page.fixture.appNamed(QStringLiteral("Alpha"))->id);
        auto *search = page.view->findChild<QLineEdit *>();
        search->setText(QStringLiteral("bet"));
        QCOMPARE(page.view->installedList()->rows()->rowCount(), 1);
        QVERIFY(!page.controller().selectedApp());
        search->clear();
        QCOMPARE(page.view->installedList()->rows()->rowCount(), 2);
        QVERIFY(!page.controller().selectedApp());
        QCOMPARE(page.view->detail(), AppManagerView::Detail::Placeholder);
    }

    void selectAllCountsHiddenApps()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        page.fixture.addApp(QStringLiteral("Beta"), 2000);
        QVERIFY(page.open());
        page.view->findChild<QLineEdit *>()->setText(QStringLiteral("Alpha"));
        PillButton *selectAll = nullptr;
        for (PillButton *button : page.view->findChildren<PillButton *>()) {
            if (button->text() == QLatin1String("Select All") && button->isVisible())
                selectAll = button;
        }
        QVERIFY(selectAll);
        selectAll->click();
        QCOMPARE(selectAll->text(), QStringLiteral("Select None"));
        auto *uninstall = page.find<PillButton>(QStringLiteral("uninstallSelected"));
        QVERIFY(uninstall->isVisible());
        QCOMPARE(uninstall->text(), QStringLiteral("Uninstall 2"));
    }

    // Symbol and text sizes of the small buttons of the header and the bars, in points (pixels).
    void barButtonsAtTheirPointSizes()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        page.fixture.addApp(QStringLiteral("Beta"), 2000);
        page.fixture.homeFolder(QStringLiteral(".cache/com.vendor.gone"), 8192);
        QVERIFY(page.open());
        const auto sizes = [](const PillButton *button) {
            QList<int> found;
            for (const PillButton::Part &part : button->parts())
                found.append(part.symbolSize > 0 ? part.symbolSize : -button->font().pixelSize());
            return found;
        };
        const auto selectAllButtons = [&page] {
            QList<PillButton *> found;
            for (PillButton *button : page.view->findChildren<PillButton *>()) {
                if (button->text() == QLatin1String("Select All") || button->text() == QLatin1String("Select None"))
                    found.append(button);
            }
            return found;
        };
        // Negative: a text part at that pixel size.
        QCOMPARE(sizes(page.view->refreshButton()), (QList<int>{11, -11}));
        QCOMPARE(sizes(page.find<PillButton>(QStringLiteral("sort"))), (QList<int>{11, -11}));
        QVERIFY(!selectAllButtons().isEmpty());
        for (const PillButton *button : selectAllButtons())
            QCOMPARE(sizes(button), (QList<int>{12, -11}));
        page.fixture.service.toggleAllApps(false);
        for (const PillButton *button : selectAllButtons())
            QCOMPARE(sizes(button), (QList<int>{12, -11}));
        QCOMPARE(page.view->detail(), AppManagerView::Detail::BulkPanel);
        QCOMPARE(sizes(page.view->detailWidget()->findChild<PillButton *>(QStringLiteral("clearSelection"))),
                 (QList<int>{11, -11}));
    }

    void uninstallButtonShowsTheWholeName()
    {
        Page page;
        const QString name = QStringLiteral("Kestrel Paint Professional Studio Edition for Illustrators, Designers "
                                            "and Everybody Else Who Draws");
        page.fixture.addApp(name, 3000);
        QVERIFY(page.open());
        page.controller().selectApp(page.fixture.appNamed(name)->id);
        auto *uninstall = page.view->detailWidget()->findChild<PillButton *>(QStringLiteral("uninstallApp"));
        QVERIFY(uninstall);
        QCOMPARE(uninstall->text(), QStringLiteral("Uninstall ") + name);
        QCOMPARE(uninstall->accessibleName(), uninstall->text());
        // Wider than the pane on one line, it takes more lines and stays inside the pane.
        QTRY_VERIFY(uninstall->isVisible());
        const QWidget *pane = page.view->detailWidget();
        QVERIFY(uninstall->sizeHint().width() > pane->width());
        QVERIFY(uninstall->mapTo(pane, QPoint(uninstall->width(), 0)).x() <= pane->width());
        QVERIFY(uninstall->heightForWidth(uninstall->width()) > uninstall->sizeHint().height());
        QCOMPARE(uninstall->height(), uninstall->heightForWidth(uninstall->width()));
    }

    void listKeysTickAndShow()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        page.fixture.addApp(QStringLiteral("Beta"), 2000);
        QVERIFY(page.open());
        AppManagerListView *list = page.view->installedList();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(page.fixture.appNamed(QStringLiteral("Beta"))->selected);
        QVERIFY(!page.controller().selectedApp());
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(page.controller().selectedApp()->name, QStringLiteral("Beta"));
        QCOMPARE(list->currentIndex().row(), 1);
    }

    void ghostTabScansAndItsPaneRemoves()
    {
        Page page;
        page.fixture.measuredFolder(page.fixture.probe, QStringLiteral(".cache/com.gone.tool"), 5000);
        QVERIFY(page.open());
        page.view->selectTab(AppManagerController::Tab::Ghosts);
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isScanningGhosts(); }, 10000));
        QCOMPARE(page.view->ghostList()->rows()->rowCount(), 1);
        const GhostApp gone = page.fixture.service.ghosts().first();
        page.controller().selectGhost(gone.id);
        QCOMPARE(page.view->detail(), AppManagerView::Detail::GhostPane);
        auto *remove = page.view->detailWidget()->findChild<PillButton *>(QStringLiteral("removeGhostFiles"));
        QCOMPARE(remove->text(), GhostDetailPane::removeText(gone));
        QVERIFY(remove->text().startsWith(QStringLiteral("Remove 1 files (")));
        QVERIFY(remove->isEnabled());
        page.fixture.service.toggleAllGhostFiles(gone.id);
        remove = page.view->detailWidget()->findChild<PillButton *>(QStringLiteral("removeGhostFiles"));
        QCOMPARE(remove->text(), QStringLiteral("Remove 0 files (0 B)"));
        QVERIFY(!remove->isEnabled());

        // A rescan publishes new records: the old one no longer shows.
        page.view->rescan();
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isScanningGhosts(); }, 10000));
        QCOMPARE(page.view->detail(), AppManagerView::Detail::Placeholder);
    }

    void ghostRemoveCountsOnlyGroupsWithATickedFile()
    {
        Page page;
        page.fixture.measuredFolder(page.fixture.probe, QStringLiteral(".cache/com.gone.alpha"), 5000);
        page.fixture.measuredFolder(page.fixture.probe, QStringLiteral(".cache/com.gone.beta"), 3000);
        QVERIFY(page.open());
        page.view->selectTab(AppManagerController::Tab::Ghosts);
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isScanningGhosts(); }, 10000));
        auto *remove = page.find<PillButton>(QStringLiteral("removeGhosts"));
        QCOMPARE(remove->text(), QStringLiteral("Remove 2 (%1)").arg(formatBytes(8000)));
        // A ticked group whose files are all unticked has nothing to remove: it is not counted or offered.
        page.fixture.service.toggleAllGhostFiles(page.fixture.ghostFor(QStringLiteral("com.gone.beta"))->id);
        QCOMPARE(remove->text(), QStringLiteral("Remove 1 (%1)").arg(formatBytes(5000)));
        remove->click();
        QVERIFY(page.controller().confirmGhostRemove());
        QCOMPARE(page.controller().ghostRemovalTitle(), QStringLiteral("Move 1 ghost group to Trash?"));
        page.controller().dismissGhostRemoval();
        page.fixture.service.toggleAllGhostFiles(page.fixture.ghostFor(QStringLiteral("com.gone.alpha"))->id);
        QVERIFY(remove->isHidden());
    }

    void refreshOnInstalledDuringALoadDoesNothing()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        QVERIFY(page.open());
        QSignalSpy loads(&page.fixture.service, &AppService::isLoadingChanged);
        page.fixture.service.loadInstalledApps();
        QVERIFY(page.fixture.service.isLoading());
        page.view->rescan();
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isLoading(); }, 10000));
        QCOMPARE(loads.count(), 2); // one start, one end
    }

    void sheetTotalsFollowTicks()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Solo"), 5000);
        page.fixture.addApp(QStringLiteral("Kept"), 1000, {300});
        QVERIFY(page.open());
        page.controller().selectApp(page.fixture.appNamed(QStringLiteral("Solo"))->id);
        page.controller().openUninstallSheet();
        QVERIFY(page.view->sheet());
        QVERIFY(!page.view->sheet()->findChild<QWidget *>(QStringLiteral("associatedFilesSection")));
        // Without files the two dividers stand one after the other.
        QCOMPARE(sheetSections(page.view->sheet()), (QStringList{"layout", "divider", "divider", "layout"}));
        QCOMPARE(page.view->sheet()->totalToRemove(), 5000);
        page.controller().closeUninstallSheet();
        QVERIFY(QTest::qWaitFor([&] { return !page.view->sheet(); }, 2000));

        const RealInstalledApp kept = *page.fixture.appNamed(QStringLiteral("Kept"));
        QCOMPARE(kept.associatedFiles.size(), 1);
        page.controller().selectApp(kept.id);
        page.controller().openUninstallSheet();
        UninstallSheet *sheet = page.view->sheet();
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("associatedFilesSection")));
        QCOMPARE(sheetSections(sheet),
                 (QStringList{"layout", "divider", "associatedFilesSection", "divider", "layout"}));
        QCOMPARE(sheet->totalToRemove(), 1300);
        page.controller().toggleSheetFile(kept.associatedFiles.first().id);
        QCOMPARE(sheet->totalToRemove(), 1000);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("totalToRemove"))->text(), formatBytes(1000));
    }

    void alertsNameTheirCounts()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        QVERIFY(page.open());
        page.fixture.service.toggleAppSelection(page.fixture.appNamed(QStringLiteral("Alpha"))->id);
        page.controller().requestBulkUninstall();
        QMessageBox *alert = page.view->alert();
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("Uninstall 1 Apps?"));
        alert->button(QMessageBox::Cancel)->click();
        QVERIFY(!page.controller().bulkUninstall());
        QVERIFY(page.fixture.appNamed(QStringLiteral("Alpha")));

        // Confirmed: the run goes on a worker while the bar refuses a second start, then the banner reports it.
        page.controller().requestBulkUninstall();
        QVERIFY(QTest::qWaitFor([&] { return page.view->alert() && page.view->alert() != alert; }, 2000));
        alert = page.view->alert();
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == QLatin1String("Uninstall"))
                button->click();
        }
        if (page.controller().isBusy())
            QVERIFY(!page.find<PillButton>(QStringLiteral("uninstallSelected"))->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return !page.controller().isBusy(); }, 5000));
        QVERIFY(!page.fixture.appNamed(QStringLiteral("Alpha")));
        QVERIFY(page.view->banner()->isVisible());
        QCOMPARE(page.view->banner()->titleText(), QStringLiteral("1 apps cleaned"));
        QVERIFY(page.view->banner()->detailText().startsWith(QStringLiteral("1 items moved to Trash \u00b7 ")));
        QVERIFY(!page.view->banner()->retryButton()->isVisible());
        QVERIFY(!page.view->banner()->revealButton()->isVisible());
    }

    void bannerOffersWhatTheResultAllows()
    {
        Page page;
        QVERIFY(page.open());
        ResultBanner *banner = page.view->banner();
        QVERIFY(!banner->isVisible());
        page.controller().reportFailure(QStringLiteral("list.csv"), QStringLiteral("Couldn't export: denied"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->titleText(), QStringLiteral("Failed: list.csv"));
        QCOMPARE(banner->detailText(), QStringLiteral("Couldn't export: denied"));
        QVERIFY(!banner->retryButton()->isVisible());
        QVERIFY(!banner->revealButton()->isVisible());
        banner->dismissButton()->click();
        // It fades out, inert, then goes.
        QVERIFY(banner->isLeaving());
        QVERIFY(banner->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTRY_VERIFY_WITH_TIMEOUT(!banner->isVisible(), 3000);
        QVERIFY(!banner->isLeaving());
    }

    void bannerSpansThePageLessItsMargins()
    {
        Page page;
        QVERIFY(page.open());
        page.controller().reportFailure(QStringLiteral("x"), QStringLiteral("a reason"));
        ResultBanner *banner = page.view->banner();
        // The card is the page's width less 40 on each side; the shadow lies around it.
        QTRY_COMPARE(banner->width(), page.view->width() - 80 + 2 * ResultBanner::ShadowMargin);
        QCOMPARE(banner->geometry().center().x(), page.view->rect().center().x());
        page.view->resize(1280, 800);
        QTRY_COMPARE(banner->width(), 1280 - 80 + 2 * ResultBanner::ShadowMargin);
        // A new result while the old one fades takes the banner back at once.
        page.controller().clearUninstallResult();
        QVERIFY(banner->isLeaving());
        page.controller().reportFailure(QStringLiteral("y"), QStringLiteral("another"));
        QVERIFY(!banner->isLeaving() && banner->isVisible());
        QCOMPARE(banner->titleText(), QStringLiteral("Failed: y"));
        QVERIFY(!banner->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void tabsSwitchByClickSpaceAndTheirAccessibleActions()
    {
        Page page;
        QVERIFY(page.open());
        AppManagerTab *installed = page.view->tabButton(AppManagerController::Tab::Installed);
        AppManagerTab *ghosts = page.view->tabButton(AppManagerController::Tab::Ghosts);
        const auto shows = [&](AppManagerController::Tab tab) {
            const bool onGhosts = tab == AppManagerController::Tab::Ghosts;
            return page.controller().activeTab() == tab && ghosts->isChecked() == onGhosts
                && installed->isChecked() == !onGhosts;
        };
        QVERIFY(shows(AppManagerController::Tab::Installed));
        QCOMPARE(ghosts->accessibleName(), QStringLiteral("Ghost Files"));
        // Titles and the badge are drawn in their own colours, not in the button's text colour.
        const auto drawnIn = [](QWidget *tab, const QString &text) {
            for (QLabel *label : tab->findChildren<QLabel *>())
                if (label->text() == text)
                    return label->palette().color(label->foregroundRole());
            return QColor();
        };
        QCOMPARE(drawnIn(installed, QStringLiteral("Installed")), Theme::teal());
        QCOMPARE(drawnIn(ghosts, QStringLiteral("Ghost Files")), Theme::textMuted());
        auto *badge = ghosts->findChild<QLabel *>(QStringLiteral("ghostBadge"));
        QCOMPARE(badge->palette().color(badge->foregroundRole()), QColor(Qt::white));

        QAccessibleActionInterface *ghostActions = QAccessible::queryAccessibleInterface(ghosts)->actionInterface();
        QVERIFY(ghostActions);
        ghostActions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(shows(AppManagerController::Tab::Ghosts));
        QCOMPARE(drawnIn(ghosts, QStringLiteral("Ghost Files")), Theme::teal());
        QCOMPARE(drawnIn(installed, QStringLiteral("Installed")), Theme::textMuted());
        // Pressing the shown tab leaves it shown: one tab is always on.
        ghostActions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(shows(AppManagerController::Tab::Ghosts));
        QAccessible::queryAccessibleInterface(installed)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shows(AppManagerController::Tab::Installed));

        QTest::keyClick(ghosts, Qt::Key_Space);
        QVERIFY(shows(AppManagerController::Tab::Ghosts));
        // The whole half of the bar is the tab, not only its title.
        QTest::mouseClick(installed, Qt::LeftButton, {}, QPoint(3, installed->height() / 2));
        QVERIFY(shows(AppManagerController::Tab::Installed));
        QVERIFY(installed->width() * 2 + 2 >= ghosts->parentWidget()->width());

        // Clicking the shown tab again clears the search.
        page.controller().setSearchText(QStringLiteral("x"));
        QTest::mouseClick(installed, Qt::LeftButton, {}, QPoint(installed->width() - 3, installed->height() / 2));
        QVERIFY(page.controller().searchText().isEmpty());
    }

    void tabsAreATabListOfPageTabs()
    {
        Page page;
        QVERIFY(page.open());
        AppManagerTab *installed = page.view->tabButton(AppManagerController::Tab::Installed);
        AppManagerTab *ghosts = page.view->tabButton(AppManagerController::Tab::Ghosts);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page.view->findChild<AppManagerTabBar *>());
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface *installedTab = QAccessible::queryAccessibleInterface(installed);
        QAccessibleInterface *ghostsTab = QAccessible::queryAccessibleInterface(ghosts);
        QCOMPARE(list->child(0), installedTab);
        QCOMPARE(list->child(1), ghostsTab);
        QCOMPARE(list->indexOfChild(ghostsTab), 1);
        QCOMPARE(installedTab->parent(), list);
        for (QAccessibleInterface *tab : {installedTab, ghostsTab}) {
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QVERIFY(tab->state().selectable);
            QVERIFY(!tab->state().checkable);
            QCOMPARE(tab->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        }
        QCOMPARE(installedTab->text(QAccessible::Name), QStringLiteral("Installed"));
        QCOMPARE(ghostsTab->text(QAccessible::Name), QStringLiteral("Ghost Files"));
        QVERIFY(installedTab->state().selected && !ghostsTab->state().selected);

        // Tab meets the selected tab alone; Right selects the other, which takes the keyboard and the Tab stop.
        auto *search = page.view->findChild<QLineEdit *>();
        QMap<QString, QWidget *> stops = tabStops(search);
        QCOMPARE(stops.value(QStringLiteral("Installed")), installed);
        QVERIFY(!stops.contains(QStringLiteral("Ghost Files")));
        installed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(installed, Qt::Key_Right);
        QCOMPARE(page.controller().activeTab(), AppManagerController::Tab::Ghosts);
        QCOMPARE(QApplication::focusWidget(), ghosts);
        QVERIFY(ghostsTab->state().selected && !installedTab->state().selected);
        QVERIFY(ghostsTab->state().focused);
        QTest::keyClick(ghosts, Qt::Key_Left);
        QCOMPARE(page.controller().activeTab(), AppManagerController::Tab::Installed);
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isScanningGhosts(); }, 10000));
        stops = tabStops(search);
        QVERIFY(stops.contains(QStringLiteral("Installed")) && !stops.contains(QStringLiteral("Ghost Files")));
    }

    void eachWayOfChoosingATabChoosesItOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("toGhosts");
        QTest::newRow("click") << "click" << true;
        QTest::newRow("space") << "space" << true;
        QTest::newRow("arrow key") << "arrow" << true;
        QTest::newRow("accessible press") << "press" << true;
        QTest::newRow("click on the shown tab") << "click" << false;
    }
    void eachWayOfChoosingATabChoosesItOnce()
    {
        QFETCH(QString, way);
        QFETCH(bool, toGhosts);
        Page page;
        QVERIFY(page.open());
        auto *bar = page.view->findChild<AppManagerTabBar *>();
        QVERIFY(bar);
        AppManagerTab *installed = page.view->tabButton(AppManagerController::Tab::Installed);
        AppManagerTab *target = toGhosts ? page.view->tabButton(AppManagerController::Tab::Ghosts) : installed;
        QSignalSpy chosen(bar, &AppManagerTabBar::tabChosen);
        if (way == QLatin1String("click")) {
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, target->height() / 2));
        } else if (way == QLatin1String("space")) {
            QTest::keyClick(target, Qt::Key_Space);
        } else if (way == QLatin1String("arrow")) {
            installed->setFocus(Qt::TabFocusReason);
            QTest::keyClick(installed, Qt::Key_Right);
        } else {
            QAccessible::queryAccessibleInterface(target)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        }
        QTRY_VERIFY(!chosen.isEmpty());
        QCOMPARE(chosen.size(), 1);
        const auto tab = toGhosts ? AppManagerController::Tab::Ghosts : AppManagerController::Tab::Installed;
        QCOMPARE(chosen.first().first().value<AppManagerController::Tab>(), tab);
        QCOMPARE(page.controller().activeTab(), tab);
    }

    void busyStatesShowAnIndicator()
    {
        Page page;
        const QString slow = page.fixture.addApp(QStringLiteral("Slow"), 3000);
        page.fixture.probe.setBlocking(slow);
        page.view = std::make_unique<AppManagerView>(nullptr, page.fixture.service);
        page.view->resize(1100, 700);
        page.view->show();
        QVERIFY(page.fixture.service.isLoading());
        QCOMPARE(page.view->refreshButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(page.view->refreshButton()->accessibleName(), QStringLiteral("Cancel"));
        QVERIFY(page.view->refreshButton()->isSpinning());
        page.view->refreshOrStop();
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isLoading(); }, 10000));
        QCOMPARE(page.view->refreshButton()->text(), QStringLiteral("Refresh"));
        QVERIFY(!page.view->refreshButton()->isSpinning());

        page.fixture.probe.setBlocking(slow, false);
        page.fixture.service.loadInstalledApps();
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isLoading(); }, 10000));
        page.controller().selectApp(page.fixture.appNamed(QStringLiteral("Slow"))->id);
        page.controller().openUninstallSheet();
        UninstallSheet *sheet = page.view->sheet();
        QVERIFY(sheet && !sheet->uninstallButton()->isSpinning());
        page.controller().uninstall();
        QCOMPARE(sheet->uninstallButton()->text(), QStringLiteral("Removing..."));
        QVERIFY(!sheet->uninstallButton()->isEnabled());
        QVERIFY(sheet->uninstallButton()->isSpinning());
        QVERIFY(QTest::qWaitFor([&] { return !page.controller().isBusy(); }, 5000));
    }

    void bulkPanelCardHoldsJustItsRows()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        page.fixture.addApp(QStringLiteral("Beta"), 2000);
        QVERIFY(page.open());
        page.fixture.service.toggleAllApps(false);
        QCOMPARE(page.view->detail(), AppManagerView::Detail::BulkPanel);
        auto *panel = qobject_cast<BulkSelectionPanel *>(page.view->detailWidget());
        QVERIFY(panel);
        QTRY_COMPARE(panel->list()->height(), 2 * AppManagerRowDelegate::CompactRowHeight + 2 * panel->list()->frameWidth());
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("bulkFootnote"))->text(),
                 AppManagerController::bulkFootnote(page.fixture.service.apps()));
    }

    void fileRowsLinkTheirPath()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Kept"), 1000, {300});
        QVERIFY(page.open());
        const RealInstalledApp kept = *page.fixture.appNamed(QStringLiteral("Kept"));
        page.controller().selectApp(kept.id);
        auto *link = page.view->detailWidget()->findChild<AppPathLink *>();
        QVERIFY(link);
        const QString path = kept.associatedFiles.first().path;
        QCOMPARE(link->path(), path);
        QCOMPARE(link->toolTip(), QStringLiteral("Show in File Manager"));
        QCOMPARE(link->accessibleName(), QStringLiteral("Show %1 in File Manager").arg(path));
        QVERIFY(link->font().underline());
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
        QCOMPARE(page.viewer.revealedPaths(), QList<QStringList>{{path}});
    }

    void exportWritesTheListAndRevealsIt()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        QVERIFY(page.open());
        const QString target = page.fixture.tree.path(QStringLiteral("installed_apps.csv"));
        FakeFileSavePicker picker(target);
        page.view->exportCsv();
        QCOMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.first().title, QStringLiteral("Export Installed"));
        QCOMPARE(picker.requests.first().suggestedName, QStringLiteral("installed_apps.csv"));
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().count('\n'), 2);
        QCOMPARE(page.viewer.revealedPaths(), QList<QStringList>{{target}});

        picker.setAnswer(QString());
        page.view->exportCsv();
        QCOMPARE(page.viewer.revealedPaths().size(), 1);
    }

    void failedExportShowsTheBannerAndRevealsNothing()
    {
        Page page;
        QVERIFY(page.open());
        // The chosen folder cannot take a file (a file stands where it should be).
        const QString blocker = page.fixture.tree.file(QStringLiteral("notafolder"), QByteArray("x"));
        FakeFileSavePicker picker(blocker + QStringLiteral("/installed_apps.csv"));
        page.view->exportCsv();
        QVERIFY(page.viewer.revealedPaths().isEmpty());
        QVERIFY(page.view->banner()->isVisible());
        QCOMPARE(page.view->banner()->titleText(), QStringLiteral("Failed: installed_apps.csv"));
        QVERIFY(page.view->banner()->detailText().startsWith(QStringLiteral("Couldn't export: ")));
    }

    void keyboardReachesEveryAction()
    {
        Page page;
        page.fixture.addApp(QStringLiteral("Kept"), 1000, {300});
        page.fixture.addApp(QStringLiteral("Other"), 500);
        page.fixture.measuredFolder(page.fixture.probe, QStringLiteral(".cache/com.gone.tool"), 5000);
        QVERIFY(page.open());
        const RealInstalledApp kept = *page.fixture.appNamed(QStringLiteral("Kept"));
        const QString file = kept.associatedFiles.first().path;
        page.controller().selectApp(kept.id);
        QTRY_VERIFY(page.view->detailWidget()->isVisible());
        auto *search = page.view->findChild<QLineEdit *>();

        QMap<QString, QWidget *> stops = tabStops(search);
        QCOMPARE(missingStops(stops, {QStringLiteral("Search apps"), QStringLiteral("Sort by Size"),
                                      QStringLiteral("Installed"), QStringLiteral("Export installed apps"),
                                      QStringLiteral("Select All"), QStringLiteral("Installed apps"),
                                      QStringLiteral("Container"), file,
                                      QStringLiteral("Show %1 in File Manager").arg(file),
                                      QStringLiteral("Show in File Manager"), QStringLiteral("Uninstall Kept"),
                                      QStringLiteral("Refresh")}),
                 QString());

        // Check boxes are toggles that say their state; Space flips one, and the rebuilt pane keeps the
        // keyboard on it.
        QWidget *box = stops.value(file);
        QVERIFY(QAccessible::queryAccessibleInterface(box)->state().checkable);
        QVERIFY(QAccessible::queryAccessibleInterface(box)->state().checked);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!page.fixture.appNamed(QStringLiteral("Kept"))->associatedFiles.first().selected);
        box = QApplication::focusWidget();
        QVERIFY(box && page.view->detailWidget()->isAncestorOf(box));
        QCOMPARE(box->accessibleName(), file);
        QVERIFY(!QAccessible::queryAccessibleInterface(box)->state().checked);
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(page.fixture.appNamed(QStringLiteral("Kept"))->associatedFiles.first().selected);

        // Space on the pane's Uninstall opens the sheet, whose boxes keep the keyboard too; Escape closes it.
        stops = tabStops(search);
        stops.value(QStringLiteral("Uninstall Kept"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(stops.value(QStringLiteral("Uninstall Kept")), Qt::Key_Space);
        QVERIFY(page.controller().showConfirmation());
        QTRY_VERIFY(page.view->sheet() && page.view->sheet()->isVisible());
        UninstallSheet *sheet = page.view->sheet();
        const QMap<QString, QWidget *> sheetStops = tabStops(sheet->uninstallButton());
        QCOMPARE(missingStops(sheetStops, {file, QStringLiteral("Select None"), QStringLiteral("Cancel"),
                                           QStringLiteral("Uninstall")}),
                 QString());
        sheetStops.value(file)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sheetStops.value(file), Qt::Key_Space);
        QVERIFY(!page.controller().associatedFiles().first().selected);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), file);
        QVERIFY(!QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().checked);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!page.controller().showConfirmation());

        // The Menu key on a row opens its menu, "Open App" among it.
        AppManagerListView *list = page.view->installedList();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Menu);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts.append(action->text());
        QVERIFY2(texts.contains(QStringLiteral("Open App")), qPrintable(texts.join(u',')));
        menu->close();

        // Two ticked apps: the bulk panel's list, Clear selection and Uninstall are reached too.
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_COMPARE(page.view->detail(), AppManagerView::Detail::BulkPanel);
        QTRY_VERIFY(page.view->detailWidget()->isVisible());
        stops = tabStops(search);
        const QString bulkUninstall =
            page.view->detailWidget()->findChild<PillButton *>(QStringLiteral("bulkUninstall"))->text();
        QCOMPARE(missingStops(stops, {QStringLiteral("Clear selection"), bulkUninstall, QStringLiteral("Uninstall 2")}),
                 QString());
        QVERIFY(stops.values().contains(qobject_cast<BulkSelectionPanel *>(page.view->detailWidget())->list()));

        // The tabs are one stop, as a tab list is: the arrows switch them.
        AppManagerTab *installed = page.view->tabButton(AppManagerController::Tab::Installed);
        installed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(installed, Qt::Key_Right);
        QCOMPARE(page.controller().activeTab(), AppManagerController::Tab::Ghosts);
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isScanningGhosts(); }, 10000));
        const GhostApp gone = page.fixture.service.ghosts().first();
        page.controller().selectGhost(gone.id);
        QTRY_VERIFY(page.view->detailWidget()->isVisible());
        QCOMPARE(missingStops(tabStops(search), {QStringLiteral("Ghost Files"), QStringLiteral("Export ghost files"),
                                                 QStringLiteral("Ghost files"), QStringLiteral("Select None"),
                                                 GhostDetailPane::removeText(gone)}),
                 QString());
    }

    void ghostsTabRequestIsTakenOnAppearing()
    {
        Page page;
        page.fixture.service.setOpenOnGhostsTab(true);
        QVERIFY(page.open());
        QCOMPARE(page.controller().activeTab(), AppManagerController::Tab::Ghosts);
        QVERIFY(!page.fixture.service.openOnGhostsTab());
    }
};

QUILLMERE_TEST(AppManagerListsTest)
QUILLMERE_TEST(AppManagerPageTest)

#include "tst_AppManagerPage.moc"
