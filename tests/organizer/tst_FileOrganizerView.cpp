/*
 * Qt Test cases for the organizer page. Each case builds a FileOrganizerView over an
 * OrganizerService inside an OrganizerHome, whose user-dirs.dirs sends downloads to Dl and
 * pictures to Pics. It drops files into Dl, drives a preview, organize or undo through the view's
 * controls or its model, and checks texts, colours, focus, accessibility announcements and the
 * files on disk. A preview or a click that starts one must be followed by PageListing::settled
 * before cards or counts are read, and a run by waitForJob or a jobFinished spy before its results
 * are read. Cases that need a real window around the page, with its sidebar, use PageWindow
 * instead of the Page fixture.
 */
#include "AccessibleEvents.h"
#include "DrawnText.h"
#include "FakeFileViewer.h"
#include "FakeFolderPicker.h"
#include "KeyboardPlace.h"
#include "OddNames.h"
#include "OrganizerHome.h"
#include "PageListing.h"
#include "PageWindow.h"
#include "RowRegions.h"
#include "TestRegistry.h"

#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FileSystemService.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "foundation/ToggleSwitch.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/FileOrganizerView.h"
#include "organizer/OrganizerDestinationButton.h"
#include "organizer/OrganizerFileDelegate.h"
#include "organizer/OrganizerFileListModel.h"
#include "organizer/OrganizerFileListView.h"
#include "organizer/OrganizerGroupCard.h"
#include "organizer/OrganizerMainButton.h"
#include "organizer/OrganizerResultsHeader.h"
#include "organizer/OrganizerRuleCard.h"
#include "organizer/OrganizerService.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// QTest runs the private slots below one after another in the order declared. Each slot makes its
// own home, service and view, so the only state carried from one slot to the next is process-wide:
// the clipboard, FileSystemService::shared and the viewer instance that Page registers and clears.
class FileOrganizerViewTest : public QObject
{
    Q_OBJECT

private:
    // Members are built in the order declared. The home comes first, so HOME and XDG_CONFIG_HOME
    // already point into the fixture when the service and the view are made. The view is made in
    // the constructor body, after the fake viewer is registered.
    struct Page
    {
        OrganizerHome home;
        // Records what the page asks to open or reveal instead of starting a real file manager;
        // rowActions reads openedPaths and revealedPaths from it.
        FakeFileViewer viewer;
        OrganizerService service;
        // Held by unique_ptr so the destructor can drop it before the viewer is unregistered, and
        // so leavingMidRun can destroy the page while a run still goes.
        std::unique_ptr<FileOrganizerView> view;

        // Shows the page at 940 by 700 and gives it the focus. The result of the activation wait
        // is discarded; a case that depends on an active window checks that itself.
        Page()
        {
            FileViewer::setInstance(&viewer);
            view = std::make_unique<FileOrganizerView>(service);
            view->resize(940, 700);
            view->show();
            view->activateWindow();
            (void)QTest::qWaitForWindowActive(view.get());
            view->setFocus();
        }
        // The view goes first, while the fake is still the registered viewer. The registration is
        // then cleared in the body, before the member viewer is destroyed after it.
        ~Page()
        {
            view.reset();
            FileViewer::setInstance(nullptr);
        }
        // The view's own model; tests call it to start previews and runs without clicking.
        FileOrganizerModel *model() const { return view->model(); }
        // A linear search of the shown group cards by the rule's short name. It returns nullptr
        // when no file fell under that rule, and the callers dereference the result, so they ask
        // only for groups their files make.
        OrganizerGroupCard *group(const QString &shortName) const
        {
            for (OrganizerGroupCard *card : view->groupCards()) {
                if (card->group().rule.shortName() == shortName)
                    return card;
            }
            return nullptr;
        }
        // Returns true at once when no job is running. Otherwise it waits up to five seconds for
        // jobFinished and returns false on timeout, which callers turn into a failure with
        // QVERIFY.
        bool waitForJob()
        {
            QSignalSpy finished(model(), &FileOrganizerModel::jobFinished);
            return !model()->isRunning() || finished.wait(5000);
        }
    };

    // Short names of the group cards in the order the view shows them, so a comparison checks both
    // which groups exist and their order.
    static QStringList groupNames(const FileOrganizerView &view)
    {
        QStringList names;
        for (OrganizerGroupCard *card : view.groupCards())
            names.append(card->group().rule.shortName());
        return names;
    }

    // File names in the card's list model in its current order, so a sort change shows up in the
    // result.
    static QStringList rowNames(const OrganizerGroupCard *card)
    {
        QStringList names;
        for (const FileItem &file : card->fileRows()->files())
            names.append(file.name);
        return names;
    }

    // Sent to the given widget rather than the page, so the shortcut can be pressed from the
    // sidebar as well as from the view.
    static void pressCtrlZ(QWidget *widget) { QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier); }

private Q_SLOTS:
    // The page before any preview: six rule cards, dry run on, the main button in its blue "eye"
    // preview look, no undo, and the empty state with its hint.
    void freshPage()
    {
        Page page;
        FileOrganizerView &view = *page.view;
        QCOMPARE(view.ruleCards().size(), 6);
        QVERIFY(view.dryRunSwitch()->isChecked());
        QCOMPARE(view.mainButton()->text(), QStringLiteral("Preview Changes"));
        QCOMPARE(view.mainButton()->symbolName(), QStringLiteral("eye"));
        QCOMPARE(view.mainButton()->fill(), QColor("#58a6ff"));
        QVERIFY(view.mainButton()->isEnabled());
        QVERIFY(view.undoButton()->isHidden());
        QVERIFY(view.undoResult()->isHidden());
        QVERIFY(view.isShowingEmptyState());
        QCOMPARE(view.emptyStateText()->text(),
                 QStringLiteral("Click \"Preview Changes\" to see what will be organized"));
        QCOMPARE(view.resultsHeader()->title()->text(), QStringLiteral("Preview"));
        QVERIFY(view.resultsHeader()->refreshButton()->isHidden());
        QVERIFY(view.resultsHeader()->sortControl()->isHidden());
        // The download folder in full, never shortened to "~".
        QCOMPARE(view.sourcePath()->text(), page.home.path("Dl"));
        QCOMPARE(view.sourcePath()->toolTip(), page.home.path("Dl"));
        // The first rule card is Images. Its destination comes from the fixture's XDG_PICTURES_DIR
        // line, $HOME/Pics, expanded to the fixture path.
        const OrganizerRuleCard *images = view.ruleCards().first();
        QCOMPARE(images->destinationButton()->destination(), page.home.path("Pics"));
        QCOMPARE(images->destinationButton()->toolTip(),
                 "Click to change destination \u2014 " + page.home.path("Pics"));
        QCOMPARE(images->matchValueShown(), QStringLiteral("jpg,jpeg,png,gif,heic,webp,svg"));
    }

    // Three files give three groups (Images, Archives and one for c.txt), so group headers, rows
    // and their buttons all exist when names are checked.
    void everyControlHasAName()
    {
        Page page;
        for (const char *name : {"a.png", "b.zip", "c.txt"})
            page.home.download(QString::fromUtf8(name));
        QTest::mouseClick(page.view->mainButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        QCOMPARE(page.view->groupCards().size(), 3);
        const QList<QAbstractButton *> buttons = page.view->findChildren<QAbstractButton *>();
        // More than twenty buttons guards against an empty findChildren passing the loop below
        // vacuously.
        QVERIFY(buttons.size() > 20);
        for (QAbstractButton *button : buttons)
            QVERIFY2(!button->accessibleName().isEmpty(),
                     qPrintable(button->metaObject()->className() + button->text()));
        for (OrganizerGroupCard *card : page.view->groupCards())
            QVERIFY(!card->fileList()->accessibleName().isEmpty());
        // Every Tab stop is a named control; the scroll areas around them take no stop.
        page.view->mainButton()->setFocus(Qt::TabFocusReason);
        // Sixty Tab presses walk the focus chain. Each widget that gets the focus must have an
        // accessible name, or, for a button without one, a visible text.
        for (int stop = 0; stop < 60; ++stop) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            auto *button = qobject_cast<QAbstractButton *>(focus);
            const QString name = focus->accessibleName().isEmpty() && button ? button->text() : focus->accessibleName();
            QVERIFY2(!name.isEmpty(), focus->metaObject()->className());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // Archives holds only b.zip, so its row 0 is that file; the accessible text adds its
        // inclusion state after a comma.
        const QModelIndex first = page.group("Archives")->fileRows()->index(0);
        QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("b.zip, included"));
        QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    // Five 10-byte files and one 5000-byte png. README matches no rule and makes no group, so the
    // header counts 5 of 5 across 3 rules: three images, one zip and one video.
    void previewShowsGroupsAndRows()
    {
        Page page;
        for (const char *name : {"x.mp4", "B.png", "a.png", "c.zip", "README"})
            page.home.download(QString::fromUtf8(name), 10);
        page.home.tree.file("Dl/big.png", 5000);
        QTest::mouseClick(page.view->mainButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        QCOMPARE(groupNames(*page.view), QStringList({"Archives", "Images", "Videos"}));
        QVERIFY(!page.view->isShowingEmptyState());
        OrganizerResultsHeader *header = page.view->resultsHeader();
        QCOMPARE(header->summary()->text(), QStringLiteral("\u2022 5 of 5 selected \u2022 3 rules"));
        QCOMPARE(header->summary()->toolTip(), header->summary()->text());
        OrganizerGroupCard *images = page.group("Images");
        // With no sort chosen, big.png, the largest of the three images, comes first.
        QCOMPARE(rowNames(images).first(), QStringLiteral("big.png"));
        QVERIFY(images->sourceLineText().endsWith(QStringLiteral("3 files")));
        QVERIFY(page.group("Videos")->sourceLineText().endsWith(QStringLiteral("\u00b7 1 file")));
        QCOMPARE(images->countText(), QStringLiteral("3 / 3"));

        // Sort button 0 is Name. The order a.png, B.png, big.png is case-insensitive: "B.png"
        // sorts before "big.png" because '.' comes before 'i'.
        QTest::mouseClick(header->sortButton(0), Qt::LeftButton);
        QCOMPARE(page.model()->previewSortBy(), PreviewSort::Name);
        QCOMPARE(rowNames(images), QStringList({"a.png", "B.png", "big.png"}));

        // The tester checks the row model's consistency for as long as it lives, and reports any
        // breach as a QtTest failure.
        QAbstractItemModelTester tester(images->fileRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(OrganizerFileListModel::iconName(page.group("Archives")->fileRows()->fileAt(0)),
                 QStringLiteral("doc.zipper"));
    }

    // Four rows cross running with dry run. Dry run picks the title and fill (blue preview, purple
    // organize); running replaces the symbol with a spinner, so the symbol name is empty.
    void mainButtonLooks_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("fill");

        QTest::newRow("preview") << false << true << "Preview Changes"
                                 << "eye"
                                 << "#58a6ff";
        QTest::newRow("organize") << false << false << "Organize Files"
                                  << "folder.badge.gearshape"
                                  << "#a371f7";
        QTest::newRow("preview running") << true << true << "Preview Changes"
                                         << ""
                                         << "#58a6ff";
        QTest::newRow("organize running") << true << false << "Organize Files"
                                          << ""
                                          << "#a371f7";
    }

    // The button on its own, without a page, so only setLook decides its look.
    void mainButtonLooks()
    {
        QFETCH(bool, running);
        QFETCH(bool, dryRun);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(QString, fill);
        OrganizerMainButton button;
        button.setLook(running, dryRun);
        QCOMPARE(button.text(), title);
        QCOMPARE(button.accessibleName(), title);
        QCOMPARE(button.symbolName(), symbol);
        QCOMPARE(button.isShowingSpinner(), running);
        QCOMPARE(button.fill(), QColor(fill));
        // Unavailable while running, but never disabled: that would send the focus elsewhere.
        QVERIFY(button.isEnabled());
        // Availability is the opposite of running, while isEnabled stays true.
        QCOMPARE(button.isAvailable(), !running);
    }

    // A width of ten monospaced characters. "abc" fits on one line unchanged. Sixty x's are cut to
    // two lines with an ellipsis at the end, which keeps the text under thirty characters: two
    // lines of about ten, a line break and the ellipsis.
    void matchValueStopsAfterTwoLines()
    {
        const QFont font = Theme::monoFont10();
        const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("abcdefghij"));
        QCOMPARE(OrganizerRuleCard::twoLines(QStringLiteral("abc"), font, width), QStringLiteral("abc"));
        const QString shown = OrganizerRuleCard::twoLines(QString(60, u'x'), font, width);
        QCOMPARE(shown.count(u'\n'), 1);
        QVERIFY(shown.endsWith(u'\u2026'));
        QVERIFY(shown.size() < 30);

        // The value takes the lines it needs: one for a short value, two for a long one.
        const int line = QFontMetrics(font).lineSpacing();
        // The first default rule, Images, with its match value replaced.
        OrganizerRule rule = OrganizerRule::defaultRules().constFirst();
        rule.matchValue = QStringLiteral("jpg");
        OrganizerRuleCard shortCard(rule);
        shortCard.resize(300, shortCard.sizeHint().height());
        shortCard.show();
        QCOMPARE(shortCard.matchValueShown(), QStringLiteral("jpg"));
        QCOMPARE(shortCard.matchValueLabel()->height(), line);
        rule.matchValue = QString(200, u'x');
        OrganizerRuleCard longCard(rule);
        longCard.resize(300, longCard.sizeHint().height());
        longCard.show();
        QCOMPARE(longCard.matchValueShown().count(u'\n'), 1);
        // QTRY retries until the label's height reaches two lines, so a height that a pending
        // layout pass sets still counts.
        QTRY_COMPARE(longCard.matchValueLabel()->height(), 2 * line);
    }

    // Icon symbols by file name. A double extension such as tar.gz still counts as an archive; no
    // extension and an unlisted one fall back to doc.fill; an upper-case PDF matches; csv gets the
    // sheet symbol.
    void fileIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");

        QTest::newRow("archive") << "archive.tar.gz"
                                 << "doc.zipper";
        QTest::newRow("no extension") << "README"
                                      << "doc.fill";
        QTest::newRow("unlisted") << "x.jpe"
                                  << "doc.fill";
        QTest::newRow("upper case") << "A.PDF"
                                    << "doc.richtext.fill";
        QTest::newRow("sheet") << "t.csv"
                               << "tablecells.fill";
    }

    // The FileItem is made from a real file by FileSystemService, as a listing makes it, rather
    // than built by hand.
    void fileIcons()
    {
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        OrganizerHome home;
        const QString path = home.download(name);
        const std::optional<FileItem> item = FileSystemService::shared().makeFileItem(path);
        QVERIFY(item);
        QCOMPARE(OrganizerFileListModel::iconName(*item), symbol);
    }

    // Two images and two zips. Select None and Select All act on one group at a time, change only
    // exclusions, and never collapse a group.
    void exclusionsByGroupAndRow()
    {
        Page page;
        for (const char *name : {"a.png", "b.png", "c.zip", "d.zip"})
            page.home.download(QString::fromUtf8(name));
        page.model()->runPreview();
        QVERIFY(PageListing::settled(*page.model()));
        OrganizerGroupCard *images = page.group("Images");
        OrganizerGroupCard *archives = page.group("Archives");
        QTest::mouseClick(archives->selectNoneButton(), Qt::LeftButton);
        QTest::mouseClick(images->selectNoneButton(), Qt::LeftButton);
        QCOMPARE(images->countText(), QStringLiteral("0 / 2"));
        QVERIFY(!images->fileRows()->index(1).data(OrganizerFileListModel::IncludedRole).toBool());
        QTest::mouseClick(images->selectAllButton(), Qt::LeftButton);
        QCOMPARE(images->countText(), QStringLiteral("2 / 2"));
        QCOMPARE(archives->countText(), QStringLiteral("0 / 2"));
        // Images are all back and Archives are all out, so 2 of the 4 files are selected; both
        // groups stay shown, hence 2 rules.
        QCOMPARE(page.view->resultsHeader()->summary()->text(),
                 QStringLiteral("\u2022 2 of 4 selected \u2022 2 rules"));
        // None of these buttons opened or closed a group.
        QVERIFY(page.model()->collapsedGroups().isEmpty());

        // The check box of the second row, then Space on it: the row keeps its place.
        OrganizerFileListView *list = images->fileList();
        // The row's rectangle and file id are read before any click, so the same file can be
        // followed if the rows were to move.
        const QRect row = list->visualRect(images->fileRows()->index(1));
        const QUuid id = images->fileRows()->fileAt(1).id;
        // A click on the check box excludes the file, and the count drops to 1 of 2.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, OrganizerFileDelegate::checkBoxRect(row).center());
        QVERIFY(!page.model()->isIncluded(id));
        QCOMPARE(images->countText(), QStringLiteral("1 / 2"));
        // A click on the rest of the row neither toggles the file nor makes the row current.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.center().x(), row.center().y()));
        QVERIFY(!page.model()->isIncluded(id));
        // Clicks leave the current row to the keyboard.
        QVERIFY(!list->currentIndex().isValid());
        // With no current row, two Downs must land on row 1, the row clicked above.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        // Space includes the file again, and it keeps row 1, so toggling does not re-sort the
        // list.
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(page.model()->isIncluded(id));
        QCOMPARE(images->fileRows()->fileAt(1).id, id);
        QVERIFY(page.model()->collapsedGroups().isEmpty());
    }

    // One png. Return on the current row opens it through the fake viewer, and the summary stays 1
    // of 1, so opening changes no selection.
    void rowActions()
    {
        Page page;
        const QString file = page.home.download("a.png");
        page.model()->runPreview();
        QVERIFY(PageListing::settled(*page.model()));
        OrganizerFileListView *list = page.group("Images")->fileList();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(page.viewer.openedPaths(), QStringList{file});
        QCOMPARE(page.view->resultsHeader()->summary()->text(),
                 QStringLiteral("\u2022 1 of 1 selected \u2022 1 rules"));
        const QRect row = list->visualRect(list->model()->index(0, 0));
        // Each reveal records one list of paths; the fake holds a list of such lists.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, OrganizerFileDelegate::revealRect(row).center());
        QCOMPARE(page.viewer.revealedPaths(), QList<QStringList>{{file}});
        // Tooltips by region: the reveal area names its action, and the rest of the row shows the
        // file's full path.
        QCOMPARE(RowRegions::toolTipAt(list, OrganizerFileDelegate::revealRect(row).center()),
                 "Reveal in File Manager");
        QCOMPARE(RowRegions::toolTipAt(list, row.center()), file);
        QCOMPARE(RowRegions::regionNames(list, 0), QStringList{"Reveal in File Manager"});
        // Pressing region 0 of row 0 reveals again, so the fake now holds two reveals.
        RowRegions::press(list, 0, 0);
        QCOMPARE(page.viewer.revealedPaths().size(), 2);

        // makeMenu returns a menu the caller frees, hence the unique_ptr. Below, entries 2 and 3
        // copy paths, 4 is the separator and 5 toggles exclusion.
        std::unique_ptr<QMenu> menu(list->makeMenu(0));
        QStringList titles;
        for (QAction *action : menu->actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(titles,
                 QStringList({"Open", "Reveal in File Manager", "Copy Source Path", "Copy Destination Path", "-",
                              "Exclude from Move"}));
        menu->actions().at(2)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), file);
        menu->actions().at(3)->trigger();
        // The destination path copied is the rule's folder, Pics, not Pics/a.png.
        QCOMPARE(QGuiApplication::clipboard()->text(), page.home.path("Pics"));
        // After excluding from this menu, a fresh menu for the same row offers "Include in Move"
        // in its last place.
        menu->actions().at(5)->trigger();
        std::unique_ptr<QMenu> again(list->makeMenu(0));
        QCOMPARE(again->actions().last()->text(), QStringLiteral("Include in Move"));

        // A file gone since the preview: Open and Reveal do nothing; it shows until Refresh.
        QVERIFY(QFile::remove(file));
        // Cleared so that only calls made after the file's removal are counted.
        page.viewer.clear();
        menu->actions().at(0)->trigger();
        menu->actions().at(1)->trigger();
        QVERIFY(page.viewer.openedPaths().isEmpty());
        QVERIFY(page.viewer.revealedPaths().isEmpty());
        QCOMPARE(page.view->groupCards().size(), 1);
        // Both menus are freed before Refresh rebuilds the rows they were made for.
        menu.reset();
        again.reset();
        QTest::mouseClick(page.view->resultsHeader()->refreshButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        // Refresh lists Dl again; it is empty now, so the empty state shows.
        QVERIFY(page.view->isShowingEmptyState());
    }

    // Collapse all and the per-group controls keep the collapse state, and the header's button
    // text follows it: "Expand all" only while every group is collapsed.
    void collapsing()
    {
        Page page;
        for (const char *name : {"a.png", "c.zip"})
            page.home.download(QString::fromUtf8(name));
        page.model()->runPreview();
        QVERIFY(PageListing::settled(*page.model()));
        PillButton *all = page.view->resultsHeader()->collapseAllButton();
        QCOMPARE(all->text(), QStringLiteral("Collapse all"));
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(all->text(), QStringLiteral("Expand all"));
        OrganizerGroupCard *images = page.group("Images");
        QVERIFY(images->fileList()->isHidden());
        QCOMPARE(images->countText(), QStringLiteral("1 / 1"));
        // A click on the header's name area opens the group; "Expand all" turns back.
        QTest::mouseClick(images->header(), Qt::LeftButton, {}, QPoint(90, 20));
        QVERIFY(!images->fileList()->isHidden());
        QCOMPARE(all->text(), QStringLiteral("Collapse all"));
        QTest::mouseClick(images->collapseButton(), Qt::LeftButton);
        QVERIFY(images->fileList()->isHidden());
        QCOMPARE(images->collapseButton()->toolTip(), QStringLiteral("Expand"));
        // Collapse state survives exclusions and sorting; a preview opens everything.
        page.model()->excludeGroup(images->group());
        page.model()->setPreviewSortBy(PreviewSort::Name);
        QVERIFY(images->fileList()->isHidden());
        QTest::mouseClick(page.view->resultsHeader()->refreshButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        for (OrganizerGroupCard *card : page.view->groupCards())
            QVERIFY(!card->fileList()->isHidden());
    }

    // The fake picker records each request. With no answer set, the first click records one and
    // changes nothing: the destination stays Pics and no preview runs.
    void destinations()
    {
        Page page;
        page.home.download("a.png");
        FakeFolderPicker picker;
        OrganizerRuleCard *images = page.view->ruleCards().first();
        QTest::mouseClick(images->destinationButton(), Qt::LeftButton);
        QCOMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.first().title, QStringLiteral("Choose destination folder for Images \u2192 Pictures"));
        QCOMPARE(picker.requests.first().acceptLabel, QStringLiteral("Select"));
        QVERIFY(picker.requests.first().canCreateFolders);
        QVERIFY(page.view->isShowingEmptyState());
        QCOMPARE(page.model()->rules().first().destination, page.home.path("Pics"));

        // A folder with "~" inside its name shows as it is, and the choice previews.
        picker.setAnswer("/data/photos~2024");
        QTest::mouseClick(images->destinationButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        QCOMPARE(images->destinationButton()->destination(), QStringLiteral("/data/photos~2024"));
        QCOMPARE(page.group("Images")->destinationButton()->destination(), QStringLiteral("/data/photos~2024"));
        picker.setAnswer("/data/elsewhere");
        QTest::mouseClick(page.group("Images")->destinationButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        QCOMPARE(page.model()->rules().first().destination, QStringLiteral("/data/elsewhere"));
        // The header's destination button never opens or closes the group; a cancelled panel changes nothing.
        page.model()->toggleAllGroups(false);
        // An empty answer is the cancelled panel; the groups stay collapsed and the destination
        // unchanged.
        picker.setAnswer(QString());
        QTest::mouseClick(page.group("Images")->destinationButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        QVERIFY(page.model()->allGroupsCollapsed());
        QCOMPARE(page.model()->rules().first().destination, QStringLiteral("/data/elsewhere"));

        // The source panel has no message; cancelling it changes nothing.
        QTest::mouseClick(page.view->changeButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        QVERIFY(picker.requests.last().title.isEmpty());
        QCOMPARE(page.view->sourcePath()->text(), page.home.path("Dl"));
    }

    // "Screenshot 1.png" matches two rules. With Images on, the file is grouped under Images; with
    // it off, the Screenshots rule takes it. The off card is dimmed by its graphics effect, and
    // its switch still turns it back on.
    void offRuleIsDimmedButWorks()
    {
        Page page;
        page.home.download("Screenshot 1.png");
        page.model()->runPreview();
        QVERIFY(PageListing::settled(*page.model()));
        OrganizerRuleCard *images = page.view->ruleCards().first();
        images->enableSwitch()->toggle();
        QVERIFY(!page.model()->rules().first().enabled);
        QVERIFY(images->graphicsEffect()->isEnabled());
        QVERIFY(PageListing::settled(*page.model()));
        QCOMPARE(groupNames(*page.view), QStringList{"Screenshots"});
        images->enableSwitch()->toggle();
        QVERIFY(!images->graphicsEffect()->isEnabled());
        QVERIFY(PageListing::settled(*page.model()));
        QCOMPARE(groupNames(*page.view), QStringList{"Images"});
    }

    // Ctrl+Z with nothing to undo starts nothing. Then a preview of two images and a zip, an
    // organize that moves all three, and an undo with one moved file taken away.
    void organizeAndUndo()
    {
        Page page;
        for (const char *name : {"a.png", "b.png", "c.zip"})
            page.home.download(QString::fromUtf8(name));
        FileOrganizerView &view = *page.view;
        pressCtrlZ(&view);
        QVERIFY(!page.model()->isRunning());

        QTest::mouseClick(view.mainButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*view.model()));
        // The switch changes the look only.
        view.dryRunSwitch()->toggle();
        // Turning the dry-run switch off changes the button's look but runs nothing; the two
        // previewed cards stay.
        QVERIFY(!page.model()->isDryRun());
        QCOMPARE(view.mainButton()->text(), QStringLiteral("Organize Files"));
        QCOMPARE(view.mainButton()->symbolName(), QStringLiteral("folder.badge.gearshape"));
        QCOMPARE(view.mainButton()->fill(), QColor("#a371f7"));
        QCOMPARE(view.groupCards().size(), 2);

        // Made before the click, so the announcements the run makes are collected.
        const AccessibleEvents heard;
        QTest::mouseClick(view.mainButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*view.model()));
        QVERIFY(page.model()->isRunning());
        QVERIFY(!view.mainButton()->isAvailable());
        QVERIFY(view.mainButton()->isShowingSpinner());
        // Switches, Refresh and sorting stay usable during a run.
        QVERIFY(view.dryRunSwitch()->isEnabled());
        // The third rule card's switch stays usable during the run, like the dry-run switch.
        QVERIFY(view.ruleCards().at(2)->enableSwitch()->isEnabled());
        QVERIFY(page.waitForJob());

        QCOMPARE(view.resultsHeader()->title()->text(), QStringLiteral("Results"));
        QVERIFY(!view.resultsHeader()->runResult()->isHidden());
        QCOMPARE(view.resultsHeader()->movedLabel()->text(), QStringLiteral("3 moved"));
        // Heard as it appears, wherever the keyboard is.
        QCOMPARE(heard.announcedIn(&view), QStringList{QStringLiteral("3 moved")});
        QVERIFY(view.isShowingEmptyState());
        QVERIFY(view.resultsHeader()->refreshButton()->isHidden());
        QVERIFY(view.resultsHeader()->collapseAllButton()->isHidden());
        QVERIFY(!view.undoButton()->isHidden());
        QCOMPARE(view.undoButton()->text(), QStringLiteral("Undo Last Organize (3)"));
        QCOMPARE(view.undoButton()->toolTip(), QStringLiteral("Move files back to their original locations (Ctrl+Z)"));

        // Back on, the header says "Preview" again; the run is still there to undo.
        view.dryRunSwitch()->toggle();
        QCOMPARE(view.resultsHeader()->title()->text(), QStringLiteral("Preview"));
        view.dryRunSwitch()->toggle();

        // One moved file taken away: the undo result turns red.
        QVERIFY(QFile::remove(page.home.path("Pics/b.png")));
        // The first Ctrl+Z starts the undo and disables its button; the second comes while the
        // undo runs.
        pressCtrlZ(&view);
        QVERIFY(page.model()->isRunning());
        QVERIFY(!view.undoButton()->isEnabled());
        pressCtrlZ(&view);
        QVERIFY(page.waitForJob());
        // Three moves, and b.png is gone from Pics: 2 undone, 1 not restored, shown in red.
        QCOMPARE(view.undoResult()->text(), QStringLiteral("Undid 2, 1 could not be restored"));
        QVERIFY(heard.announcedIn(&view).contains(view.undoResult()->text()));
        QCOMPARE(view.undoResult()->palette().color(QPalette::WindowText), QColor("#da3633"));
        QVERIFY(view.undoButton()->isHidden());
        QCOMPARE(view.resultsHeader()->title()->text(), QStringLiteral("Preview"));
        QVERIFY(view.resultsHeader()->runResult()->isHidden());
        // The undo puts a.png and c.zip back in Dl, so the preview shows Archives and Images
        // again.
        QCOMPARE(groupNames(view), QStringList({"Archives", "Images"}));
    }

    // A preview's count is heard as it comes, and again with each new preview, though it counts as many.
    void aPreviewsCountIsHeard()
    {
        // Two previews of the same two files give the same summary line, and each is announced, so
        // an unchanged text is not held back.
        Page page;
        page.home.download(QStringLiteral("a.png"));
        page.home.download(QStringLiteral("b.zip"));
        const AccessibleEvents heard;
        page.model()->runPreview();
        QVERIFY(PageListing::settled(*page.model()));
        const QString line = QStringLiteral("\u2022 2 of 2 selected \u2022 2 rules");
        QTRY_COMPARE(heard.announcedIn(page.view.get()), QStringList{line});
        QCOMPARE(page.view->resultsHeader()->summary()->text(), line);
        page.model()->runPreview();
        QVERIFY(PageListing::settled(*page.model()));
        QTRY_COMPARE(heard.announcedIn(page.view.get()), (QStringList{line, line}));
    }

    // A later run's outcome is heard as it comes, even while the last one's shows and counts as many.
    void eachRunsOutcomeIsHeard()
    {
        // Dry run is off, so each round's click organizes. Each round adds two new files to Dl;
        // the earlier ones were already moved out, so every preview holds exactly two.
        Page page;
        page.model()->setDryRun(false);
        const AccessibleEvents heard;
        for (const QStringList &names : {QStringList{"a.png", "b.zip"}, QStringList{"c.png", "d.zip"}}) {
            for (const QString &name : names)
                page.home.download(name);
            page.model()->runPreview();
            QVERIFY(PageListing::settled(*page.model()));
            QTRY_COMPARE(page.model()->previewResults().size(), 2);
            QTest::mouseClick(page.view->mainButton(), Qt::LeftButton);
            QVERIFY(PageListing::settled(*page.model()));
            QVERIFY(page.model()->isRunning());
            QVERIFY(page.waitForJob());
            QCOMPARE(page.view->resultsHeader()->movedLabel()->text(), QStringLiteral("2 moved"));
        }
        // Each run's outcome is heard, beside the preview's count as it comes to show.
        QCOMPARE(heard.announcedIn(page.view.get()).count(QStringLiteral("2 moved")), 2);
        QCOMPARE(heard.announcedIn(page.view.get()).constFirst(),
                 QStringLiteral("\u2022 2 of 2 selected \u2022 2 rules"));
    }

    // One file moved and undone with nothing missing: the result reads "Undid 1 moves" in green.
    void undoResultGreenWhenComplete()
    {
        Page page;
        page.home.download("a.png");
        page.model()->runPreview();
        QVERIFY(PageListing::settled(*page.model()));
        page.model()->setDryRun(false);
        QTest::mouseClick(page.view->mainButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        QVERIFY(page.waitForJob());
        QVERIFY(!page.view->undoButton()->isHidden());
        QTest::mouseClick(page.view->undoButton(), Qt::LeftButton);
        QVERIFY(page.waitForJob());
        QCOMPARE(page.view->undoResult()->text(), QStringLiteral("Undid 1 moves"));
        QCOMPARE(page.view->undoResult()->palette().color(QPalette::WindowText), QColor("#3fb950"));
    }

    // A run keeps the focus where it was started, on the main button, while it goes; a preview leaves it there, an
    // organize that moved files hands it to its own undo, which names what it did; an undo started from its button,
    // which goes away with the undo, leaves it on the main button beside it.
    void focusStaysWhereTheRunStarted_data()
    {
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("preview") << true;
        QTest::newRow("organize") << false;
    }
    // The view is handed to PageWindow, which puts it in a window with a sidebar. The dry-run row
    // checks only the first part, the preview leaving the focus on the button.
    void focusStaysWhereTheRunStarted()
    {
        QFETCH(bool, dryRun);
        OrganizerHome home;
        for (const char *name : {"a.png", "b.zip", "c.txt"})
            home.download(QString::fromUtf8(name));
        OrganizerService service;
        auto *view = new FileOrganizerView(service);
        PageWindow window(view);
        QVERIFY(window.activate());
        FileOrganizerModel *model = view->model();
        model->runPreview();
        QVERIFY(PageListing::settled(*model));
        model->setDryRun(dryRun);
        OrganizerMainButton *button = view->mainButton();
        QCOMPARE(button->text(), dryRun ? QStringLiteral("Preview Changes") : QStringLiteral("Organize Files"));
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), button);

        QSignalSpy finished(model, &FileOrganizerModel::jobFinished);
        QTest::keyClick(button, Qt::Key_Space);
        if (!dryRun) {
            QVERIFY(model->isRunning());
            QCOMPARE(QApplication::focusWidget(), button);
            QVERIFY(!button->isAvailable());
            // While a run goes, the button keeps the focus and reads as disabled to assistive
            // tools, though isEnabled stays true.
            QVERIFY(QAccessible::queryAccessibleInterface(button)->state().disabled);
            // A second press while the run goes starts nothing.
            QTest::keyClick(button, Qt::Key_Space);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(finished.wait(5000));
            // A Space and a click during the run left exactly one jobFinished.
            QCOMPARE(finished.size(), 1);
            QVERIFY(FixtureTree::exists(home.path("Pics/a.png")));
        }
        QVERIFY(!model->isRunning());
        if (dryRun)
            QCOMPARE(view->groupCards().size(), 3);
        // A finished organize moves the focus to the undo button; a preview keeps it on the main
        // button.
        QCOMPARE(QApplication::focusWidget(), dryRun ? static_cast<QWidget *>(button) : view->undoButton());
        QVERIFY(button->isAvailable());
        QVERIFY(!QAccessible::queryAccessibleInterface(button)->state().disabled);
        if (dryRun)
            return;

        view->undoButton()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), view->undoButton());
        // The undo button hides as the undo starts, so the focus is on the main button at once and
        // stays there after the finish.
        QTest::keyClick(view->undoButton(), Qt::Key_Space);
        QVERIFY(model->isRunning());
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY(finished.wait(5000));
        QVERIFY(view->undoButton()->isHidden());
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY(FixtureTree::exists(home.path("Dl/a.png")));
    }

    // The keyboard on a previewed file's row as the preview runs again (Rescan, another source folder): when it
    // finds nothing, the keyboard goes to the main button, named, never to the empty state, heard without a name, or
    // nowhere with the cards; when it finds files again, to the first row of the new cards.
    void aPreviewRunAgainKeepsTheKeyboardOnTheOrganizer_data()
    {
        QTest::addColumn<bool>("filesGone");
        QTest::addColumn<bool>("anotherFolder");
        QTest::newRow("its files gone, previewed again") << true << false;
        QTest::newRow("another source folder, empty") << false << true;
        QTest::newRow("its files still there, previewed again") << false << false;
    }
    // The keyboard starts on the first card's file list. Then the preview runs again with the
    // files removed, with another, empty folder chosen, or with the files still there.
    void aPreviewRunAgainKeepsTheKeyboardOnTheOrganizer()
    {
        QFETCH(bool, filesGone);
        QFETCH(bool, anotherFolder);
        OrganizerHome home;
        const QStringList files{home.download("a.png"), home.download("b.zip")};
        home.tree.folder("Empty");
        FakeFolderPicker picker(home.path("Empty"));
        OrganizerService service;
        auto *view = new FileOrganizerView(service);
        PageWindow window(view);
        view->rescan();
        QVERIFY(PageListing::settled(*view->model()));
        view->selectFirst();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->groupCards().constFirst()->fileList()));

        // Collects only the focus events caused by the new preview, not the move to the first row.
        const AccessibleEvents heard;
        // As the page's keys for another folder and for previewing again do.
        if (filesGone) {
            for (const QString &file : files)
                QVERIFY(QFile::remove(file));
        }
        if (anotherFolder)
            view->chooseFolder();
        else
            view->rescan();
        QTRY_VERIFY(!view->isBusy());
        const bool emptied = filesGone || anotherFolder;
        QCOMPARE(view->isShowingEmptyState(), emptied);
        // KeyboardPlace::problem judges the focus events heard in the window; it returns an empty
        // text when they match the rule in the comment above, and otherwise the failure message.
        const QString problem = KeyboardPlace::problem(view, heard.heardIn(QAccessible::Focus, view->window()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The sidebar must get no focus event on the way.
        QCOMPARE(heard.count(QAccessible::Focus, window.sidebar()), 0);
        QCOMPARE(QApplication::focusWidget(),
                 emptied ? static_cast<QWidget *>(view->mainButton())
                         : static_cast<QWidget *>(view->groupCards().constFirst()->fileList()));
    }

    // A file row draws its name and path on one line each, a line break as a mark; the row keeps the
    // real name and path for acting on them.
    void oddNamesDrawOnOneLine_data() { OddNames::addRows(); }
    // Rows are built by hand from a PreviewGroup without a preview: a plain name, then the odd
    // one. PathRole joins the folder prefix with the real name, and the drawn and accessible texts
    // use the shown form.
    void oddNamesDrawOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        OrganizerHome home;
        OrganizerService service;
        FileOrganizerModel page(service);
        OrganizerFileListModel rows(&page, page.rules().constFirst());
        PreviewGroup group;
        group.folderPrefix = PreviewGroup::prefixOf(home.path(QStringLiteral("Dl")));
        group.idBase = QUuid::createUuid();
        for (const QString &fileName : {OddNames::plainName(), name}) {
            FileItem file;
            file.name = fileName;
            file.size = 1234;
            // The second field is the entry's place in the group, 0 for the plain name and 1 for
            // the odd one.
            group.entries.append({ListedItem::of(file), quint32(group.entries.size())});
        }
        rows.setFiles(group);
        const QModelIndex plain = rows.index(0);
        const QModelIndex odd = rows.index(1);
        QCOMPARE(odd.data(OrganizerFileListModel::PathRole).toString(), home.path(QStringLiteral("Dl/") + name));
        QCOMPARE(odd.data(OrganizerFileListModel::FileRole).value<FileItem>().name, name);

        OrganizerFileDelegate delegate(Theme::purple());
        QStyleOptionViewItem option;
        // A row 900 wide at the delegate's RowHeight. Both names are drawn in it and compared run
        // by run against the plain row.
        option.rect = QRect(0, 0, 900, OrganizerFileDelegate::RowHeight);
        QCOMPARE(delegate.sizeHint(option, odd).height(), delegate.sizeHint(option, plain).height());
        const QString shownPath = DisplayName::of(home.path(QStringLiteral("Dl/"))) + shown;
        const QString problem = OddNames::lineProblem(DrawnText::runs(delegate, option, odd),
                                                      DrawnText::runs(delegate, option, plain), {shown, shownPath});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(odd.data(Qt::AccessibleTextRole).toString(), shown + QStringLiteral(", included"));
        QCOMPARE(odd.data(Qt::AccessibleDescriptionRole).toString(), shownPath);
    }

    // The organize runs with the focus on the page; the undo is then pressed with the focus on the
    // sidebar, and it still runs and hides the undo button.
    void ctrlZUndoesWhereverTheFocusIsInTheWindow()
    {
        OrganizerHome home;
        home.download("a.png");
        OrganizerService service;
        auto *view = new FileOrganizerView(service);
        PageWindow window(view);
        QVERIFY(window.activate());
        QWidget *sidebar = window.sidebar();
        view->model()->runPreview();
        QVERIFY(PageListing::settled(*view->model()));
        view->model()->setDryRun(false);
        QSignalSpy finished(view->model(), &FileOrganizerModel::jobFinished);
        QTest::mouseClick(view->mainButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*view->model()));
        QVERIFY(finished.wait(5000));
        QVERIFY(FixtureTree::exists(home.path("Pics/a.png")));

        // Here the focus rests outside the page.
        sidebar->setFocus();
        pressCtrlZ(sidebar);
        QVERIFY(view->model()->isRunning());
        QVERIFY(finished.wait(5000));
        QVERIFY(FixtureTree::exists(home.path("Dl/a.png")));
        QVERIFY(view->undoButton()->isHidden());
    }

    // The page is destroyed while the organize runs, and the move still reaches Pics. The short
    // wait then handles what the finished run posts after the view is gone, so a crash there fails
    // the test.
    void leavingMidRun()
    {
        Page page;
        page.home.download("a.png");
        page.model()->runPreview();
        QVERIFY(PageListing::settled(*page.model()));
        page.model()->setDryRun(false);
        QTest::mouseClick(page.view->mainButton(), Qt::LeftButton);
        QVERIFY(PageListing::settled(*page.model()));
        page.view.reset();
        QTRY_VERIFY_WITH_TIMEOUT(FixtureTree::exists(page.home.path("Pics/a.png")), 5000);
        QTest::qWait(20);
    }

    // 1234 pngs and one zip give "1235 of 1235" over 2 rules, the longest summary here. At 540
    // wide the header's controls must still fit, with sort button 1 inside.
    void headerFitsNarrowWindow()
    {
        Page page;
        for (int i = 0; i < 1234; ++i)
            page.home.download(QStringLiteral("f%1.png").arg(i));
        page.home.download("x.zip");
        page.model()->runPreview();
        QVERIFY(PageListing::settled(*page.model()));
        OrganizerResultsHeader *header = page.view->resultsHeader();
        QCOMPARE(header->summary()->text(), QStringLiteral("\u2022 1235 of 1235 selected \u2022 2 rules"));
        QVERIFY(header->minimumSizeHint().width() <= 540);
        header->resize(540, header->height());
        QVERIFY(header->sortButton(1)->geometry().right() < 540);
        // The controls give way so the summary and a run's result stay whole, in that order, left of them.
        page.model()->setDryRun(false);
        QSignalSpy finished(page.model(), &FileOrganizerModel::jobFinished);
        // One group is left out, so the run moves only the other group's files; it is started
        // through the model, as the main button does, with a longer wait for the many files.
        page.model()->excludeGroup(page.model()->groupedPreview().constFirst());
        page.model()->performMainAction();
        QVERIFY(finished.wait(10000));
        QVERIFY(!header->runResult()->isHidden());
        QVERIFY(!header->summary()->isHidden());
        // QTRY waits for the header to re-lay out: compactness above zero, and a summary wide
        // enough for its whole text.
        QTRY_VERIFY(header->compactness() > 0);
        QTRY_VERIFY(header->summary()->width()
                    >= QFontMetrics(header->summary()->font()).horizontalAdvance(header->summary()->text()));
        const QRect summary = header->summary()->geometry();
        QVERIFY(summary.right() < header->runResult()->geometry().left());
        QVERIFY(header->runResult()->geometry().right() < header->refreshButton()->geometry().left());
        QVERIFY(header->sortButton(1)->geometry().right() < 540);
        QVERIFY(header->sortCaption()->isHidden());
        // Wide again: everything in full.
        page.view->resize(1600, 700);
        // At 1600 wide compactness returns to 0 and the sort caption shows again.
        QTRY_COMPARE(header->compactness(), 0);
        QVERIFY(!header->sortCaption()->isHidden());
    }
};

// Adds the class to the registry whose registeredTests list TestMain walks; its name is the one
// "tst_area ClassName" picks.
QUILLMERE_TEST(FileOrganizerViewTest)
#include "tst_FileOrganizerView.moc"
