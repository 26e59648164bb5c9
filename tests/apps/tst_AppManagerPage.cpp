/*
 * Drives the App Manager page over a real service working on a throw-away tree, through the Page
 * fixture. Each test fills the tree or the probe's sizes, opens the page, then acts through the
 * controller, the service's toggles or the widgets, and checks the detail area, button texts, the
 * uninstall sheet, the result banner, alerts and exports. The private helpers read the sheet's
 * layout order, declare a Flatpak installation whose disk is not there, and gather an empty
 * state's label texts. Loads, scans and removals finish later than the call that starts them, so
 * checks wait with qWaitFor or the QTRY macros.
 */
#include "AppManagerPageFixture.h"
#include "FakeFileSavePicker.h"
#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "FlatpakFixture.h"
#include "TestRegistry.h"

#include "apps/AppCheckBox.h"
#include "apps/AppManagerListModel.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerRowDelegate.h"
#include "apps/AppManagerView.h"
#include "apps/AppPathLink.h"
#include "apps/BulkSelectionPanel.h"
#include "apps/GhostDetailPane.h"
#include "apps/InstalledListPane.h"
#include "apps/ResultBanner.h"
#include "apps/UninstallSheet.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/FormatBytes.h"
#include "foundation/PillButton.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <optional>

namespace {

using AppManagerPageFixture::Page;

} // namespace

// The page over a real service on a throw-away root and home: its detail area, buttons, sheet, banner and exports.
class AppManagerPageTest : public QObject
{
    Q_OBJECT

private:
    // The sheet's column from the top: "layout" for a nested layout, "divider" for a one-point line, else
    // the widget's object name.
    static QStringList sheetSections(UninstallSheet *sheet)
    {
        // Walks the layout items in order, so a test can compare the whole column's shape at once.
        // An item with no widget counts as a nested layout, and a widget capped at one point high
        // counts as a divider.
        QStringList sections;
        for (int i = 0; i < sheet->layout()->count(); ++i) {
            const QWidget *widget = sheet->layout()->itemAt(i)->widget();
            sections.append(!widget                            ? QStringLiteral("layout")
                                : widget->maximumHeight() == 1 ? QStringLiteral("divider")
                                                               : widget->objectName());
        }
        return sections;
    }

    // Declares the Flatpak installation "sdcard" on a card under <root>/run/media/u, where disks get mounted; its
    // folder.
    static QString declareCard(RemovalFixture &fixture)
    {
        // The config file names the card folder, but that folder is never created, so the
        // installation cannot be read as if its disk were out. The service is pointed at the
        // tree's config folder and told that run/media/u is where disks mount. The system
        // installation is cleared, so the declared card is the only place besides the user's own.
        const QString root = fixture.tree.root();
        const QString card = root + QStringLiteral("/run/media/u/SDCARD/flatpak");
        fixture.tree.file(QStringLiteral("etc/flatpak/installations.d/sdcard.conf"),
                          "[Installation \"sdcard\"]\nPath=" + card.toUtf8() + '\n');
        AppLocations locations = fixture.service.locations();
        locations.systemFlatpak.clear();
        locations.mountFolders = {fixture.tree.folder(QStringLiteral("run/media/u"))};
        locations.flatpakInstallationsConfig = root + QStringLiteral("/etc/flatpak/installations.d");
        fixture.service.setLocations(locations);
        return card;
    }

    // The texts of an empty state's labels.
    static QStringList textsOf(const Page &page, const QString &emptyState)
    {
        // If the empty state is not found, the list stays empty, so a later contains check fails
        // instead of dereferencing null.
        QStringList texts;
        if (auto *empty = page.find<QWidget>(emptyState)) {
            for (QLabel *label : empty->findChildren<QLabel *>())
                texts.append(label->text());
        }
        return texts;
    }

private Q_SLOTS:
    // An empty list says what it lists; while a place that may hold apps cannot be read, both tabs say which instead
    // of all clear.
    void withoutAppsTheInstalledTabExplains_data()
    {
        // cardOut decides whether a card is declared. CARD is a placeholder for the card's path,
        // which exists only once the tree is made, and the test swaps it in.
        QTest::addColumn<bool>("cardOut");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("ghosts");
        QTest::newRow("nothing installed") << false << "The App Manager lists Flatpak apps and AppImages."
                                           << "Your system is clean of leftover app files.";
        QTest::newRow("a declared installation's card out")
            << true << "Some apps may not be listed: CARD can't be read (its disk isn't mounted)."
            << "Not every place could be checked: CARD can't be read (its disk isn't mounted).";
    }
    void withoutAppsTheInstalledTabExplains()
    {
        QFETCH(bool, cardOut);
        QFETCH(QString, installed);
        QFETCH(QString, ghosts);
        Page page;
        // The card is declared before the page opens, so the first load already sees the
        // unreadable installation.
        if (cardOut) {
            const QString card = declareCard(page.fixture);
            installed.replace(QStringLiteral("CARD"), card);
            ghosts.replace(QStringLiteral("CARD"), card);
        }
        QVERIFY(page.open());
        auto *empty = page.find<QWidget>(QStringLiteral("installedEmpty"));
        QVERIFY(empty && empty->isVisible());
        QStringList texts = textsOf(page, QStringLiteral("installedEmpty"));
        QVERIFY(texts.contains(QStringLiteral("No applications found")));
        QVERIFY2(texts.contains(installed), qPrintable(texts.join(u'|')));
        QCOMPARE(page.view->detail(), AppManagerView::Detail::Placeholder);

        page.view->selectTab(AppManagerController::Tab::Ghosts);
        // Selecting the tab starts a scan. The test waits for it to finish, then polls again for
        // the empty state, which can show after the scan flag flips.
        QVERIFY(QTest::qWaitFor([&] { return page.fixture.service.hasScannedGhosts(); }, 10000));
        QTRY_VERIFY(page.find<QWidget>(QStringLiteral("ghostsEmpty"))->isVisible());
        texts = textsOf(page, QStringLiteral("ghostsEmpty"));
        QVERIFY(texts.contains(QStringLiteral("No ghost files found")));
        QVERIFY2(texts.contains(ghosts), qPrintable(texts.join(u'|')));
    }

    // One installation that cannot be read takes nothing from the apps of the others: the user's Flatpak app keeps
    // its data row and its figure, unticked where an app of the card may use it, with the line that names the card,
    // in its detail and its uninstall sheet alike.
    void unreadableInstallationTakesNothingFromOthers()
    {
        // The app's own deployment is sized at 900000 bytes and its data folder at 98304. The data
        // still counts toward the figure (900000 + 98304 = 998304), but it is unticked and marked
        // owner-unknown, since an app on the unreadable card may use it.
        Page page;
        RemovalFixture &fixture = page.fixture;
        const QString deployment =
            FlatpakFixture::deploy(fixture.tree, QStringLiteral("home/.local/share/flatpak"),
                                   {QStringLiteral("io.kestrel.Paint"), QStringLiteral("Kestrel Paint"), "3.2.1"});
        fixture.probe.setSize(deployment, 900000);
        const QString data = fixture.measuredFolder(fixture.probe, QStringLiteral(".var/app/io.kestrel.Paint"), 98304);
        const QString card = declareCard(fixture);
        QVERIFY(page.open());
        const RealInstalledApp paint = *fixture.appNamed(QStringLiteral("Kestrel Paint"));
        QCOMPARE(AppsFixture::paths(paint.associatedFiles), QStringList{data});
        QVERIFY(!paint.associatedFiles.first().selected);
        QVERIFY(paint.associatedFiles.first().ownerUnknown);
        QCOMPARE(paint.containerSize, 98304);
        QCOMPARE(paint.totalSize(), 900000 + 98304);

        const QString line =
            QStringLiteral("Its data isn't ticked: %1 can't be read (its disk isn't mounted).").arg(card);
        // Returns the line's text only while its holder shows the unreadable-places widget;
        // otherwise it returns an empty string, so QTRY_COMPARE keeps polling until the line
        // appears.
        const auto lineIn = [](QWidget *holder) -> QString {
            auto *shown = holder ? holder->findChild<QWidget *>(QStringLiteral("unreadablePlaces")) : nullptr;
            return shown && shown->isVisible()
                ? shown->findChild<QLabel *>(QStringLiteral("unreadablePlacesText"))->text()
                : QString();
        };
        page.controller().selectApp(paint.id);
        QTRY_COMPARE(lineIn(page.view->detailWidget()), line);
        page.controller().openUninstallSheet();
        QTRY_VERIFY(page.view->sheet() && page.view->sheet()->isVisible());
        QCOMPARE(lineIn(page.view->sheet()), line);
        // The first checkbox in the sheet is the one for the data folder, and it must come
        // unticked.
        QVERIFY(!page.view->sheet()->findChild<AppCheckBox *>()->isChecked());
        page.controller().closeUninstallSheet();
        // The sheet pointer does not go null at once after closing, so the test allows up to 2
        // seconds before going on.
        QVERIFY(QTest::qWaitFor([&] { return !page.view->sheet(); }, 2000));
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

        // Ticking an app while none is shown keeps the placeholder. Showing Beta brings up its
        // pane, and a second ticked app switches to the bulk panel titled with the count. Emitting
        // the panel's toggle for Alpha unticks it and leaves one ticked app, so the shown app's
        // pane returns.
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

    // The filter "bet" hides Alpha and drops it as the shown app. Clearing the search brings both
    // rows back, but Alpha is not shown again, so the placeholder stays.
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

    // With the search on "Alpha", Beta is hidden, yet Select All ticks it too, so the uninstall
    // button counts 2. The loop keeps the visible Select All, since more than one button carries
    // that label.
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
        // Puts symbol parts and text parts in one list: a symbol part gives its symbol size, and a
        // text part gives the negated pixel size of the button's font.
        const auto sizes = [](const PillButton *button) {
            QList<int> found;
            for (const PillButton::Part &part : button->parts())
                found.append(part.symbolSize > 0 ? part.symbolSize : -button->font().pixelSize());
            return found;
        };
        // Matches both labels, since a Select All button reads Select None once everything is
        // ticked.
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
        // After toggleAllApps(false) the bulk panel shows; the select buttons keep their sizes,
        // and the panel's clear-selection button uses the header's 11/11 sizes.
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
        // A name far wider than the pane checks that the button shows it whole, without eliding,
        // and that its accessible name matches the text.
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
        // The one-line size hint is wider than the pane, so the text must wrap. The button's right
        // edge still lands inside the pane, its height for its width exceeds the one-line height,
        // and its actual height equals that taller value.
        QVERIFY(uninstall->sizeHint().width() > pane->width());
        QVERIFY(uninstall->mapTo(pane, QPoint(uninstall->width(), 0)).x() <= pane->width());
        QVERIFY(uninstall->heightForWidth(uninstall->width()) > uninstall->sizeHint().height());
        QCOMPARE(uninstall->height(), uninstall->heightForWidth(uninstall->width()));
    }

    // A bulk run's progress groups its digits as every page's progress does.
    void bulkRemovalProgress_data()
    {
        // The shown number is one past done, capped at total: (0, 2) gives 1 of 2, (5, 5) stays 5
        // of 5, and 1233 done gives 1,234. A total of 0 gives no count at all.
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("no count") << qint64(0) << qint64(0) << QStringLiteral("Removing...");
        QTest::newRow("the first") << qint64(0) << qint64(2) << QStringLiteral("Removing 1 of 2...");
        QTest::newRow("all done") << qint64(5) << qint64(5) << QStringLiteral("Removing 5 of 5...");
        QTest::newRow("thousands") << qint64(1233) << qint64(12000) << QStringLiteral("Removing 1,234 of 12,000...");
    }
    void bulkRemovalProgress()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(InstalledListPane::bulkRemovingText(done, total), text);
    }

    // Alt and a letter open the menus: an "&" in an app's name or a file's path takes no key.
    void namesTakeNoAltKeys()
    {
        // The "&" stays in the shown text as typed and no shortcut is set, on the uninstall button
        // and on a path link alike.
        Page page;
        const QString name = QStringLiteral("R&D Sketch");
        page.fixture.addApp(name, 3000);
        QVERIFY(page.open());
        page.controller().selectApp(page.fixture.appNamed(name)->id);
        auto *uninstall = page.view->detailWidget()->findChild<PillButton *>(QStringLiteral("uninstallApp"));
        QVERIFY(uninstall);
        QCOMPARE(uninstall->text(), QStringLiteral("Uninstall R&D Sketch"));
        QVERIFY(uninstall->shortcut().isEmpty());
        AppPathLink link(QStringLiteral("/home/u/.config/&Tools"), true);
        QCOMPARE(link.text(), QStringLiteral("/home/u/.config/&Tools"));
        QVERIFY(link.shortcut().isEmpty());
    }

    // One ghost folder of 5000 bytes gives one row. Its pane's remove button reads as removeText
    // gives it, counting 1 file. Unticking every file gives "Remove 0 files (0 B)" and disables
    // the button; the pane's button is looked up again after the toggle.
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
        // The rescan replaces the ghost records, so the shown id no longer matches any record and
        // the detail goes back to the placeholder.
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isScanningGhosts(); }, 10000));
        QCOMPARE(page.view->detail(), AppManagerView::Detail::Placeholder);
    }

    // Two groups of 5000 and 3000 bytes give "Remove 2" with 8000 bytes formatted. Unticking every
    // beta file leaves 1 group and 5000 bytes, and the confirm title uses the singular. Unticking
    // alpha's files too leaves nothing, so the button hides.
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

    // A rescan during a load neither starts a second load nor ends the first early, so
    // isLoadingChanged fires exactly twice.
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

    // Solo has no files: the sheet has no files section, its two dividers sit together, and the
    // total is the app's 5000 bytes. Kept adds a 300-byte file for 1300 in all; unticking the file
    // brings the total and its label down to 1000.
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

    // An app's file that resembles another installed app ("com.kept.app" beside a package named Kept) comes
    // unticked, and the sheet and the detail pane show the ghost list's warning on its row.
    void fileResemblingAnotherAppWearsTheGhostBadge()
    {
        // The desktop entry declares an installed app named Kept. That makes Kept's leftover look
        // like another installed app, so it comes unticked with the looks-installed badge, and
        // only the app's 1000 bytes are counted.
        Page page;
        page.fixture.addApp(QStringLiteral("Kept"), 1000, {0, 300});
        page.fixture.tree.file(QStringLiteral("home/.local/share/applications/kept.desktop"),
                               QByteArray("[Desktop Entry]\nType=Application\nName=Kept\nExec=kept\n"));
        QVERIFY(page.open());
        const RealInstalledApp kept = *page.fixture.appNamed(QStringLiteral("Kept"));
        QCOMPARE(kept.associatedFiles.size(), 1);
        QVERIFY(!kept.associatedFiles.first().selected);
        QVERIFY(kept.associatedFiles.first().looksInstalled);
        page.controller().selectApp(kept.id);
        QVERIFY(page.view->detailWidget()->findChild<QWidget *>(QStringLiteral("looksInstalledBadge")));
        page.controller().openUninstallSheet();
        UninstallSheet *sheet = page.view->sheet();
        auto *badge = sheet->findChild<QWidget *>(QStringLiteral("looksInstalledBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->accessibleName(),
                 AppManagerRowDelegate::ghostBadgeText(AppManagerRowDelegate::GhostBadge::LooksInstalled));
        QCOMPARE(badge->toolTip(),
                 AppManagerRowDelegate::ghostBadgeHelp(AppManagerRowDelegate::GhostBadge::LooksInstalled));
        QVERIFY(!sheet->findChild<AppCheckBox *>()->isChecked());
        QCOMPARE(sheet->totalToRemove(), 1000);
    }

    // The line over data left unticked names the places that could not be read and why, home put as "~".
    void unreadableLineNamesThePlaces_data()
    {
        // Three kinds of place: a folder on an absent disk, a folder closed with EACCES, and a
        // Flatpak installation with ENOMEDIUM. One place is named with its reason; two are joined
        // by "and", each with its reason; three name only the first and count "2 other places". No
        // places give empty lines.
        QTest::addColumn<QList<AppCatalog::UnreadablePlace>>("places");
        QTest::addColumn<QString>("ghosts");
        QTest::addColumn<QString>("appData");
        const AppCatalog::UnreadablePlace gone{"/home/u/Applications", "on a disk that isn't mounted", true};
        const AppCatalog::UnreadablePlace closed{"/home/u/AppImages", "can't be read: Permission denied", false,
                                                 EACCES};
        const AppCatalog::UnreadablePlace flatpak =
            AppCatalog::UnreadablePlace::flatpakInstallation(QStringLiteral("/media/u/sd/flatpak"), ENOMEDIUM);
        QTest::newRow("none") << QList<AppCatalog::UnreadablePlace>{} << ""
                              << "";
        QTest::newRow("app folder on a disk not mounted")
            << QList{gone} << "Nothing is ticked: ~/Applications can't be read (its disk isn't mounted)."
            << "Its data isn't ticked: ~/Applications can't be read (its disk isn't mounted).";
        QTest::newRow("closed app folder")
            << QList{closed} << "Nothing is ticked: ~/AppImages can't be read (permission denied)."
            << "Its data isn't ticked: ~/AppImages can't be read (permission denied).";
        QTest::newRow("two places")
            << QList{gone, flatpak}
            << "Nothing is ticked: ~/Applications (its disk isn't mounted) and /media/u/sd/flatpak (its disk isn't "
               "mounted) can't be read."
            << "Its data isn't ticked: ~/Applications (its disk isn't mounted) and /media/u/sd/flatpak (its disk "
               "isn't mounted) can't be read.";
        QTest::newRow("three places")
            << QList{closed, gone, flatpak}
            << "Nothing is ticked: ~/AppImages (permission denied) and 2 other places can't be read."
            << "Its data isn't ticked: ~/AppImages (permission denied) and 2 other places can't be read.";
    }
    void unreadableLineNamesThePlaces()
    {
        QFETCH(QList<AppCatalog::UnreadablePlace>, places);
        QFETCH(QString, ghosts);
        QFETCH(QString, appData);
        // Home is given explicitly, so the "~" replacement can be checked on the fixed paths of
        // the rows.
        const QString home = QStringLiteral("/home/u");
        QCOMPARE(AppManagerController::ghostsUnreadableLine(places, home), ghosts);
        QCOMPARE(AppManagerController::appDataUnreadableLine(places, home), appData);
        // The tool tip names every place, the line only two.
        const QString help = AppManagerController::unreadableHelp(places, home);
        QCOMPARE(help.isEmpty(), places.isEmpty());
        // For every place, the tool tip holds its path with home turned into "~", followed by ":
        // ".
        for (const AppCatalog::UnreadablePlace &place : places)
            QVERIFY2(help.contains(QString(place.path).replace(home, QStringLiteral("~")) + QStringLiteral(": ")),
                     qPrintable(help));
    }

    // While ~/Applications is a link into a disk that is not mounted, the Ghost Files tab, the app's detail pane
    // and its uninstall sheet say so over their unticked data; once the disk is back, the line goes and the
    // leftovers come ticked.
    void unreadablePlaceIsSaidWhereDataIsUnticked()
    {
        // home/Applications links to a folder under media/u that does not exist yet, as if its
        // disk were not mounted. The leftover config folder and Kept's data are then unticked, and
        // the lines say why. Creating the folder later and loading again ticks them.
        Page page;
        page.fixture.addApp(QStringLiteral("Kept"), 1000, {0, 300});
        page.fixture.measuredFolder(page.fixture.probe, QStringLiteral(".config/com.gone.tool"), 5000);
        const QString disk = page.fixture.tree.root() + QStringLiteral("/media/u/Gone/Apps");
        page.fixture.tree.link(QStringLiteral("home/Applications"), disk);
        QVERIFY(page.open());
        const QString ghostsLine =
            QStringLiteral("Nothing is ticked: ~/Applications can't be read (its disk isn't mounted).");
        const QString appLine =
            QStringLiteral("Its data isn't ticked: ~/Applications can't be read (its disk isn't mounted).");
        // Returns the label only while the line is visible, and null otherwise, so QTRY_VERIFY can
        // wait for it and QVERIFY(!...) can check that it is absent.
        const auto lineIn = [](QWidget *holder) -> QLabel * {
            auto *line = holder ? holder->findChild<QWidget *>(QStringLiteral("unreadablePlaces")) : nullptr;
            return line && line->isVisible() ? line->findChild<QLabel *>(QStringLiteral("unreadablePlacesText"))
                                             : nullptr;
        };

        // The scan finishes before the tab switch, so the tab shows final results rather than a
        // scan in progress.
        QVERIFY(page.fixture.scanGhosts());
        page.controller().setActiveTab(AppManagerController::Tab::Ghosts);
        const std::optional<GhostApp> gone = page.fixture.ghostFor(QStringLiteral("com.gone.tool"));
        QVERIFY(gone);
        QVERIFY(!gone->selected);
        QVERIFY(!gone->files.first().selected);
        // Nothing looks installed: the badge says the owner is unknown, the line says why.
        QVERIFY(!gone->looksInstalled && gone->ownerUnknown);
        // Neither looks-installed nor ticked, the ghost carries the owner-unknown badge, whose
        // text is checked through the delegate's helpers.
        QCOMPARE(AppManagerRowDelegate::badgeOf(*gone), AppManagerRowDelegate::GhostBadge::OwnerUnknown);
        QCOMPARE(AppManagerRowDelegate::ghostBadgeText(AppManagerRowDelegate::badgeOf(*gone)),
                 QStringLiteral("OWNER UNKNOWN"));
        QLabel *line = lineIn(page.view->ghostList()->parentWidget());
        QVERIFY(line);
        QCOMPARE(line->text(), ghostsLine);
        QCOMPARE(line->accessibleName(), ghostsLine);
        QVERIFY(line->toolTip().contains(QStringLiteral("~/Applications: its disk isn't mounted")));
        QCOMPARE(line->accessibleDescription(), line->toolTip());
        // Nothing is ticked, so the bar offers no remove button.
        QVERIFY(!page.find<QWidget>(QStringLiteral("removeGhosts"))->isVisible());

        const RealInstalledApp kept = *page.fixture.appNamed(QStringLiteral("Kept"));
        QVERIFY(!kept.associatedFiles.first().selected);
        page.controller().setActiveTab(AppManagerController::Tab::Installed);
        page.controller().selectApp(kept.id);
        QTRY_VERIFY(lineIn(page.view->detailWidget()));
        QCOMPARE(lineIn(page.view->detailWidget())->text(), appLine);
        QVERIFY(!page.view->detailWidget()->findChild<QWidget *>(QStringLiteral("looksInstalledBadge")));
        page.controller().openUninstallSheet();
        QTRY_VERIFY(page.view->sheet() && page.view->sheet()->isVisible());
        QVERIFY(lineIn(page.view->sheet()));
        QVERIFY(!page.view->sheet()->findChild<QWidget *>(QStringLiteral("looksInstalledBadge")));
        QCOMPARE(lineIn(page.view->sheet())->accessibleName(), appLine);
        QVERIFY(!page.view->sheet()->findChild<AppCheckBox *>()->isChecked());
        QCOMPARE(page.view->sheet()->totalToRemove(), 1000);
        page.controller().closeUninstallSheet();
        QVERIFY(QTest::qWaitFor([&] { return !page.view->sheet(); }, 2000));

        // The disk is back: nothing says so, and the data comes ticked.
        page.fixture.tree.folder(QStringLiteral("media/u/Gone/Apps"));
        // The folder now exists, so the link resolves. Both the load and the scan run again,
        // because each keeps its own ticks.
        QVERIFY(page.fixture.load());
        QVERIFY(page.fixture.scanGhosts());
        QVERIFY(page.fixture.ghostFor(QStringLiteral("com.gone.tool"))->selected);
        QVERIFY(page.fixture.appNamed(QStringLiteral("Kept"))->associatedFiles.first().selected);
        page.controller().selectApp(page.fixture.appNamed(QStringLiteral("Kept"))->id);
        QTRY_VERIFY(page.view->detailWidget() && page.view->detailWidget()->isVisible());
        QVERIFY(!lineIn(page.view->detailWidget()));
        page.controller().setActiveTab(AppManagerController::Tab::Ghosts);
        QTRY_VERIFY(page.view->ghostList()->isVisible());
        QVERIFY(!lineIn(page.view->ghostList()->parentWidget()));
    }

    // The alert names its count, and Cancel starts no bulk run and keeps Alpha. The second request
    // must show a new alert, so the wait looks for a pointer other than the first one. Confirming
    // removes Alpha, and the banner reports one app and one item moved, with neither retry nor
    // reveal offered.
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
        // The run can finish before click returns, so the disabled check applies only if it is
        // still busy.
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

    // A failure shows "Failed: " plus the name in the title and the reason as detail, with neither
    // retry nor reveal. Dismissing starts a fade during which the banner ignores the mouse. Within
    // 3 seconds it hides and stops leaving.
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

    void busyStatesShowAnIndicator()
    {
        Page page;
        // The probe blocks on Slow's path, so the load started by the view's construction is still
        // running when the checks below look. The view is built directly, not through open, so
        // that wait does not finish first.
        const QString slow = page.fixture.addApp(QStringLiteral("Slow"), 3000);
        page.fixture.probe.setBlocking(slow);
        page.view = std::make_unique<AppManagerView>(nullptr, page.fixture.service);
        page.view->resize(1100, 700);
        page.view->show();
        QVERIFY(page.fixture.service.isLoading());
        // During the load, the refresh button reads "Cancel" in text and accessible name and
        // spins. refreshOrStop cancels the load, after which the button reads "Refresh" and stops
        // spinning.
        QCOMPARE(page.view->refreshButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(page.view->refreshButton()->accessibleName(), QStringLiteral("Cancel"));
        QVERIFY(page.view->refreshButton()->isSpinning());
        page.view->refreshOrStop();
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isLoading(); }, 10000));
        QCOMPARE(page.view->refreshButton()->text(), QStringLiteral("Refresh"));
        QVERIFY(!page.view->refreshButton()->isSpinning());

        // With blocking off, a fresh load completes and Slow can be shown and uninstalled.
        page.fixture.probe.setBlocking(slow, false);
        page.fixture.service.loadInstalledApps();
        QVERIFY(QTest::qWaitFor([&] { return !page.fixture.service.isLoading(); }, 10000));
        page.controller().selectApp(page.fixture.appNamed(QStringLiteral("Slow"))->id);
        page.controller().openUninstallSheet();
        UninstallSheet *sheet = page.view->sheet();
        QVERIFY(sheet && !sheet->uninstallButton()->isSpinning());
        // Right after the uninstall starts, the sheet's button reads "Removing...", is
        // unavailable, busy and spinning. The wait lets the run end before teardown.
        page.controller().uninstall();
        QCOMPARE(sheet->uninstallButton()->text(), QStringLiteral("Removing..."));
        QVERIFY(!sheet->uninstallButton()->isAvailable() && sheet->uninstallButton()->isBusy());
        QVERIFY(sheet->uninstallButton()->isSpinning());
        QVERIFY(QTest::qWaitFor([&] { return !page.controller().isBusy(); }, 5000));
    }

    // With two apps ticked, the list is exactly two compact rows high plus its frame at top and
    // bottom. The footnote is whatever bulkFootnote gives for the service's apps.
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
        QTRY_COMPARE(panel->list()->height(),
                     2 * AppManagerRowDelegate::CompactRowHeight + 2 * panel->list()->frameWidth());
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("bulkFootnote"))->text(),
                 AppManagerController::bulkFootnote(page.fixture.service.apps()));
    }

    // The link's path is the file's own path. Its tool tip is generic, and its accessible name
    // holds the path. Clicking near its left edge, halfway down, reveals exactly that one path
    // once.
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

    // The picker answers with the target path. One export asks once, with the title and the
    // suggested name, writes a header and one row (2 line feeds) and reveals the file. An empty
    // answer counts as cancelling: nothing more is revealed.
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

    // A failed export says why, reveals nothing and leaves an earlier export at the path as it was.
    void failedExportShowsTheBannerAndRevealsNothing_data()
    {
        // error is the errno each row causes; the banner's text and the test's set-up both depend
        // on it.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("error");
        // A file stands where the chosen folder should be.
        QTest::newRow("folder is a file") << QStringLiteral("notafolder/installed_apps.csv") << ENOTDIR;
        // Past this size nothing is written, as on a full disk.
        QTest::newRow("full disk") << QStringLiteral("installed_apps.csv") << EFBIG;
    }
    void failedExportShowsTheBannerAndRevealsNothing()
    {
        QFETCH(QString, target);
        QFETCH(int, error);
        Page page;
        page.fixture.addApp(QStringLiteral("Alpha"), 3000);
        QVERIFY(page.open());
        const QString path = page.fixture.tree.path(target);
        const QByteArray earlier("Name\nAn earlier export\n");
        // For ENOTDIR, a plain file named notafolder stands where the parent folder should be. For
        // EFBIG, an earlier export is put at the target so the test can check that it survives.
        if (error == ENOTDIR)
            page.fixture.tree.file(QStringLiteral("notafolder"), QByteArray("x"));
        else
            page.fixture.tree.file(target, earlier);
        FakeFileSavePicker picker(path);
        // Only the EFBIG row sets the 64-byte limit, and it is lifted straight after the export so
        // the checks and cleanup run without it.
        std::optional<FileSizeLimit> limit;
        if (error == EFBIG) {
            limit.emplace(64);
            QVERIFY(limit->isSet());
        }
        page.view->exportCsv();
        limit.reset();
        QVERIFY(page.viewer.revealedPaths().isEmpty());
        QVERIFY(page.view->banner()->isVisible());
        QCOMPARE(page.view->banner()->titleText(), QStringLiteral("Failed: installed_apps.csv"));
        // The reason's wording comes from SystemError::text for the same errno, so the expected
        // text matches whatever the platform says.
        QCOMPARE(page.view->banner()->detailText(),
                 QStringLiteral("Couldn't write %1: %2").arg(path, SystemError::text(error)));
        if (error == EFBIG)
            QCOMPARE(FixtureTree::contents(path), earlier);
    }
};

QUILLMERE_TEST(AppManagerPageTest)

#include "tst_AppManagerPage.moc"
