/*
 * Lays out the Bulk Rename page from the page's BulkRenameModel and keeps its widgets in step with
 * it. The model's signals drive three refreshers: syncCards for the rule list, refresh for the
 * folder, preview and card flags, and refreshRunState for Rename, Undo, the result line and the
 * alerts. refresh ends by calling refreshEmptyText and refreshRunState, so any model change
 * reaches the run controls too. The Rename button only sets the model's showConfirm flag, and
 * refreshRunState opens the confirmation when it sees that flag. Rule cards live in a hash keyed
 * by rule id and are reordered in place, and after every sync the tab order is rebuilt.
 */
#include "BulkRenameView.h"

#include "foundation/Alert.h"
#include "foundation/Announcement.h"
#include "foundation/DisplayLocale.h"
#include "foundation/DisplayName.h"
#include "foundation/FileRun.h"
#include "foundation/FileSystemService.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/RunTracker.h"
#include "foundation/Theme.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/FolderPicker.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"
#include "rename/BulkRenameModel.h"
#include "rename/RenameFolderButton.h"
#include "rename/RenamePreviewList.h"
#include "rename/RenamePreviewListModel.h"
#include "rename/RenameRuleCard.h"
#include "rename/RenameRunButton.h"
#include "rename/RenameService.h"
#include "rename/RenameWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// One key sequence serves the shortcut, the Undo tooltip and the confirmation text, so the key the
// page names is the key that acts.
const QKeySequence UndoKey(Qt::CTRL | Qt::Key_Z);

// A widget with margins around one child.
QWidget *padded(QWidget *child, const QMargins &margins, QWidget *parent)
{
    // The box is parented to the caller's widget, and the child is reparented into it by
    // addWidget. Keeping the box lets a caller hide the whole row, margins included, as m_undoRow
    // does.
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(child);
    return box;
}

// A text-like pill button for the preview header. Its accessible name is its visible text, and
// StrongFocus makes it reachable by Tab as well as by click.
PillButton *linkButton(const QString &text, const QColor &color, QWidget *parent)
{
    auto *button = new PillButton(text, parent);
    button->setFont(Theme::font(10, QFont::Medium));
    button->setForeground(color);
    button->setUnderlineOnHover(true);
    button->setAccessibleName(text);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

// Runs over the application-wide service; the other constructor takes any service.
BulkRenameView::BulkRenameView(QWidget *parent)
    : BulkRenameView(RenameService::shared(), parent)
{
}

// Members are initialised in declaration order, and m_model is declared before m_listModel, so the
// list model is built over a model that already exists. Both must exist before the body, because
// the column builders hand them to the preview list and cards.
BulkRenameView::BulkRenameView(RenameService &service, QWidget *parent)
    : QWidget(parent)
    , m_model(new BulkRenameModel(service, this))
    , m_listModel(new RenamePreviewListModel(m_model, this))
{
    setObjectName(QStringLiteral("bulkRenameView"));
    RenameWidgets::fill(this, Theme::background());
    // The rule column has a fixed width, so the preview column's stretch of 1 takes all the
    // remaining width.
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(buildRuleColumn());
    columns->addWidget(RenameWidgets::line(Qt::Vertical, this));
    columns->addWidget(buildPreviewColumn(), 1);

    // Only while the Undo button is shown and enabled, wherever the focus is in the window (a run moves
    // it to the sidebar); a focused text input keeps Ctrl+Z for its own typing.
    auto *undo = new QShortcut(UndoKey, this);
    // A window-wide context makes the key act wherever the focus is, so the lambda itself limits
    // it to when Undo is usable.
    undo->setContext(Qt::WindowShortcut);
    connect(undo, &QShortcut::activated, this, [this] {
        // isVisibleTo(this) reads the row's own shown state up to the page.
        if (m_undoRow->isVisibleTo(this) && m_undoButton->isEnabled())
            m_model->undoLastRename();
    });

    // Files, preview and busy changes all go through refresh, which also runs refreshEmptyText and
    // refreshRunState. Run-state changes need only the run part.
    connect(m_model, &BulkRenameModel::rulesChanged, this, &BulkRenameView::syncCards);
    connect(m_model, &BulkRenameModel::filesChanged, this, &BulkRenameView::refresh);
    connect(m_model, &BulkRenameModel::previewChanged, this, &BulkRenameView::refresh);
    connect(m_model, &BulkRenameModel::runStateChanged, this, &BulkRenameView::refreshRunState);
    connect(m_model, &BulkRenameModel::busyChanged, this, &BulkRenameView::refresh);
    // Progress of this area's run, or of another that changes the folder.
    connect(&RunTracker::shared(), &RunTracker::changed, this, &BulkRenameView::refreshEmptyText);
    // Brings the page into the model's current state before any signal arrives; syncCards builds
    // cards for rules the model already holds.
    syncCards();
    refresh();
    refreshRunState();
}

QWidget *BulkRenameView::buildRuleColumn()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("controlPane"));
    pane->setFixedWidth(340);
    RenameWidgets::fill(pane, Theme::surface());
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(pane);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 16, 16, 16);
    headerColumn->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(RenameWidgets::symbol(QStringLiteral("textformat.abc"), 16, Theme::teal(), header));
    titleRow->addWidget(RenameWidgets::label(QStringLiteral("Bulk Rename"), Theme::font(16, QFont::Bold),
                                             Theme::textPrimary(), header));
    titleRow->addStretch(1);
    headerColumn->addLayout(titleRow);
    QLabel *explanation =
        RenameWidgets::label(QStringLiteral("Chain multiple rules — they apply top to bottom in one pass."),
                             Theme::font(11), Theme::textFaint(), header);
    explanation->setWordWrap(true);
    headerColumn->addWidget(explanation);
    column->addWidget(header);
    column->addWidget(RenameWidgets::line(Qt::Horizontal, pane));

    // A click asks for a folder through chooseFolder.
    m_folderButton = new RenameFolderButton(pane);
    connect(m_folderButton, &QAbstractButton::clicked, this, &BulkRenameView::chooseFolder);
    column->addWidget(padded(m_folderButton, QMargins(12, 12, 12, 0), pane));

    m_rulesScroll = new QScrollArea(pane);
    m_rulesScroll->setAccessibleName(QStringLiteral("Rules"));
    m_rulesScroll->setObjectName(QStringLiteral("rulesList"));
    // A resizable widget keeps the cards as wide as the viewport, and with the horizontal bar off
    // they never scroll sideways.
    m_rulesScroll->setWidgetResizable(true);
    m_rulesScroll->setFrameShape(QFrame::NoFrame);
    m_rulesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes straight to the cards' inputs; the area scrolls to the one that takes the focus.
    m_rulesScroll->setFocusPolicy(Qt::NoFocus);
    m_rulesScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }")
                                 + RenameWidgets::scrollBarStyle(Qt::transparent));
    auto *content = new QWidget(m_rulesScroll);
    RenameWidgets::fill(content, Theme::surface());
    // Holds the cards first, then the Add Rule button, then a stretch. syncCards inserts cards at
    // positions 0 to n-1, so the button and stretch stay below them.
    m_cardsLayout = new QVBoxLayout(content);
    m_cardsLayout->setContentsMargins(12, 12, 12, 12);
    m_cardsLayout->setSpacing(10);

    m_addRuleButton = new PillButton(QStringLiteral("Add Rule"), content);
    m_addRuleButton->setObjectName(QStringLiteral("addRuleButton"));
    m_addRuleButton->setParts({{QStringLiteral("plus"), 10}, {}});
    m_addRuleButton->setSpacing(6);
    m_addRuleButton->setFont(Theme::font(11, QFont::Medium));
    m_addRuleButton->setForeground(Theme::blue());
    m_addRuleButton->setBackground(Theme::background());
    // The outline is the blue at 30% opacity.
    QColor outline = Theme::blue();
    outline.setAlphaF(0.3f);
    m_addRuleButton->setBorder(outline);
    m_addRuleButton->setCornerRadius(6);
    m_addRuleButton->setPadding(QMargins(0, 8, 0, 8));
    m_addRuleButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_addRuleButton->setAccessibleName(QStringLiteral("Add Rule"));
    m_addRuleButton->setFocusPolicy(Qt::StrongFocus);
    // Parented to the button, the menu is deleted with it.
    m_addRuleMenu = new QMenu(m_addRuleButton);
    m_addRuleMenu->setObjectName(QStringLiteral("addRuleMenu"));
    // One action per rule type. The type is stored as an int in the action's data, so
    // updateAddRuleMenu can map each action back to its type.
    for (RenameRule::RuleType type : RenameRule::allTypes()) {
        // "&" in a menu text marks a shortcut letter; doubled it shows as itself.
        QAction *action = m_addRuleMenu->addAction(RenameRule::title(type).replace(u'&', QStringLiteral("&&")));
        action->setData(int(type));
        // The enabled state was set when the menu opened, so the model is asked again when the
        // action fires.
        connect(action, &QAction::triggered, this, [this, type] {
            if (m_model->canAddRule(type))
                m_model->addRule(type);
        });
    }
    connect(m_addRuleMenu, &QMenu::aboutToShow, this, &BulkRenameView::updateAddRuleMenu);
    // The menu is brought up to date before it opens just below the button's bottom-left corner.
    connect(m_addRuleButton, &QAbstractButton::clicked, this, [this] {
        updateAddRuleMenu();
        m_addRuleMenu->popup(m_addRuleButton->mapToGlobal(QPoint(0, m_addRuleButton->height())));
    });
    m_cardsLayout->addWidget(m_addRuleButton);
    m_cardsLayout->addStretch(1);
    m_rulesScroll->setWidget(content);
    column->addWidget(m_rulesScroll, 1);

    m_renameButton = new RenameRunButton(pane);
    // Nothing is renamed here: the flag makes refreshRunState open the confirmation, and only its
    // Rename button runs the rename.
    connect(m_renameButton, &QAbstractButton::clicked, this, [this] { m_model->setShowConfirm(true); });
    column->addWidget(padded(m_renameButton, QMargins(12, 12, 12, 0), pane));

    // Starts with no text; refreshRunState writes the count of recorded renames into it.
    m_undoButton = new UnavailablePillButton(QString(), pane);
    m_undoButton->setObjectName(QStringLiteral("undoButton"));
    m_undoButton->setParts({{QStringLiteral("arrow.uturn.backward"), 11}, {}});
    m_undoButton->setSpacing(6);
    m_undoButton->setFont(Theme::font(12, QFont::Medium));
    m_undoButton->setForeground(Theme::blue());
    QColor undoFill = Theme::blue();
    undoFill.setAlphaF(0.12f);
    m_undoButton->setBackground(undoFill);
    m_undoButton->setCornerRadius(7);
    m_undoButton->setPadding(QMargins(0, 7, 0, 7));
    m_undoButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_undoButton->setToolTip(undoToolTip());
    m_undoButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_undoButton, &QAbstractButton::clicked, this, [this] { m_model->undoLastRename(); });
    // The row, not the button, is what refreshRunState shows and hides.
    m_undoRow = padded(m_undoButton, QMargins(12, 8, 12, 0), pane);
    column->addWidget(m_undoRow);

    // Green is only the starting colour: refreshRunState turns the line red for a refusal or a
    // failed result.
    m_resultLine = RenameWidgets::label(QString(), Theme::font(11), Theme::green(), pane);
    m_resultLine->setObjectName(QStringLiteral("resultLine"));
    m_resultLine->setWordWrap(true);
    m_resultLine->setContentsMargins(12, 8, 12, 8);
    // A refusal or an outcome on it is heard when it appears.
    Announcement::makeAlert(m_resultLine);
    column->addWidget(m_resultLine);
    // Shown in place of the result line whenever that line is hidden, so the column keeps a
    // 12-pixel bottom margin.
    m_resultSpacer = new QWidget(pane);
    m_resultSpacer->setFixedHeight(12);
    column->addWidget(m_resultSpacer);
    return pane;
}

QWidget *BulkRenameView::buildPreviewColumn()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(column);
    RenameWidgets::fill(header, Theme::surface());
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(6);
    row->addWidget(RenameWidgets::symbol(QStringLiteral("eye"), 13, Theme::textMuted(), header));
    row->addWidget(RenameWidgets::label(QStringLiteral("Live Preview"), Theme::font(13, QFont::Medium),
                                        Theme::textMuted(), header));
    m_countLabel = RenameWidgets::label(QString(), Theme::font(11), Theme::textFaint(), header);
    m_countLabel->setObjectName(QStringLiteral("previewCount"));
    row->addWidget(m_countLabel);
    row->addStretch(1);
    // Select All and Select None sit together so refresh can hide both with one call while nothing
    // is listed.
    m_links = new QWidget(header);
    auto *links = new QHBoxLayout(m_links);
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(6);
    m_selectAll = linkButton(QStringLiteral("Select All"), Theme::blue(), m_links);
    // Select All calls the model's includeAll, and Select None calls its selectNone.
    connect(m_selectAll, &QAbstractButton::clicked, m_model, &BulkRenameModel::includeAll);
    m_selectNone = linkButton(QStringLiteral("Select None"), Theme::textMuted(), m_links);
    connect(m_selectNone, &QAbstractButton::clicked, m_model, &BulkRenameModel::selectNone);
    links->addWidget(m_selectAll);
    links->addWidget(RenameWidgets::label(QStringLiteral("·"), Theme::font(10), Theme::textFaint(), m_links));
    links->addWidget(m_selectNone);
    row->addWidget(m_links);
    layout->addWidget(header);
    layout->addWidget(RenameWidgets::line(Qt::Horizontal, column));
    // Said before the run, not only by its outcome: a new name the rules make that no file can have.
    m_refusedNames = RenameWidgets::warning(11, &m_refusedNamesText, column);
    m_refusedNames->setContentsMargins(16, 6, 16, 6);
    m_refusedNamesText->setObjectName(QStringLiteral("previewRefusedNames"));
    Announcement::makeAlert(m_refusedNamesText);
    m_refusedNames->hide();
    layout->addWidget(m_refusedNames);

    // Page 0 is the empty state and page 1 the list, in the order they are added. Both refresh and
    // isShowingEmptyState rely on these indexes.
    m_previewStack = new QStackedWidget(column);
    auto *empty = new QWidget(m_previewStack);
    empty->setObjectName(QStringLiteral("previewEmptyState"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch(1);
    // Both symbols sit in the same spot; refreshEmptyText shows exactly one of them.
    m_emptySymbol = RenameWidgets::symbol(QStringLiteral("folder.badge.questionmark"), 36, Theme::textFaint(), empty);
    emptyColumn->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_waitSymbol = RenameWidgets::symbol(QStringLiteral("clock"), 36, Theme::textFaint(), empty);
    emptyColumn->addWidget(m_waitSymbol, 0, Qt::AlignHCenter);
    m_emptyText = RenameWidgets::label(QString(), Theme::font(13), Theme::textMuted(), empty);
    m_emptyText->setObjectName(QStringLiteral("previewEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setContentsMargins(24, 0, 24, 0);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_previewStack->addWidget(empty);

    auto *listPage = new QWidget(m_previewStack);
    auto *listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto *columnHeader = new QWidget(listPage);
    RenameWidgets::fill(columnHeader, Theme::surface());
    auto *headerRow = new QHBoxLayout(columnHeader);
    // No cell above the check boxes: the names start where the rows' names start.
    headerRow->setContentsMargins(16 + 16 + 10, 6, 16 + 8, 6);
    headerRow->setSpacing(10);
    QFont headerFont = Theme::font(10, QFont::Bold);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // Both titles stretch equally, so they split the width on either side of the arrow.
    headerRow->addWidget(RenameWidgets::label(QStringLiteral("ORIGINAL"), headerFont, Theme::textFaint(), columnHeader),
                         1);
    headerRow->addWidget(
        RenameWidgets::symbol(QStringLiteral("arrow.right"), 10, Theme::textFaint(), columnHeader, 20));
    headerRow->addWidget(RenameWidgets::label(QStringLiteral("RENAMED"), headerFont, Theme::textFaint(), columnHeader),
                         1);
    listColumn->addWidget(columnHeader);
    listColumn->addWidget(RenameWidgets::line(Qt::Horizontal, listPage));
    // The list shares the page's model and list model, so its rows follow the same preview as the
    // count label.
    m_list = new RenamePreviewList(m_model, m_listModel, listPage);
    listColumn->addWidget(m_list, 1);
    m_previewStack->addWidget(listPage);
    layout->addWidget(m_previewStack, 1);
    return column;
}

// Shows a folder panel that opens on the current source folder, or on an empty path when none is
// chosen yet.
void BulkRenameView::chooseFolder()
{
    FolderPickerRequest request;
    request.title = QStringLiteral("Choose a folder containing files to rename");
    request.acceptLabel = QStringLiteral("Select");
    request.startFolder = m_model->sourceFolder().value_or(QString());
    const QString folder = FolderPicker::instance().chooseFolder(this, request);
    // An empty answer leaves the model's folder as it was.
    if (!folder.isEmpty())
        m_model->setSourceFolder(folder);
}

// Covers listing and previewing only; a rename run is not counted by this check.
bool BulkRenameView::isBusy() const
{
    return m_model->isLoading() || m_model->isPreviewing();
}

void BulkRenameView::rescan()
{
    // With no folder chosen there is nothing to list again, and nothing happens.
    if (const std::optional<QString> &folder = m_model->sourceFolder())
        m_model->loadFiles(*folder);
}

void BulkRenameView::selectFirst()
{
    // On an empty list the focus is left where it is.
    if (m_listModel->rowCount() > 0) {
        m_list->setCurrentIndex(m_listModel->index(0));
        m_list->setFocus();
    }
}

// The hash has no order, so the cards are returned in the model's rule order. A rule with no card
// yet is skipped.
QList<RenameRuleCard *> BulkRenameView::cards() const
{
    QList<RenameRuleCard *> ordered;
    for (const RenameRule &rule : m_model->rules()) {
        if (RenameRuleCard *card = m_cards.value(rule.id))
            ordered.append(card);
    }
    return ordered;
}

bool BulkRenameView::isShowingEmptyState() const
{
    // Index 0 is the empty-state page built first in buildPreviewColumn.
    return m_previewStack->currentIndex() == 0;
}

QString BulkRenameView::undoToolTip()
{
    // Static so the Undo button can get its tooltip while the column is built.
    return QStringLiteral("Undo the last rename operation (%1)").arg(PlatformText::shortcutText(UndoKey));
}

QString BulkRenameView::confirmMessage() const
{
    // With no folder the path part is built from an empty string.
    return QStringLiteral("This will rename files in:\n%1\n\nYou can undo with %2 right after.")
        .arg(DisplayName::of(m_model->sourceFolder().value_or(QString())), PlatformText::shortcutText(UndoKey));
}

void BulkRenameView::syncCards()
{
    // Cards are kept per rule id, so the one being typed into is never rebuilt.
    QSet<QUuid> alive;
    // First pass: delete each card whose rule the model no longer has.
    for (const RenameRule &rule : m_model->rules())
        alive.insert(rule.id);
    for (auto card = m_cards.begin(); card != m_cards.end();) {
        if (!alive.contains(card.key())) {
            // Taken out of the layout and hidden now. deleteLater then destroys it from the event
            // loop, not in the middle of the call chain that changed the rules.
            m_cardsLayout->removeWidget(card.value());
            card.value()->hide();
            card.value()->deleteLater();
            // erase returns the next entry, so the loop goes on without touching the removed one.
            card = m_cards.erase(card);
        } else {
            ++card;
        }
    }
    // Second pass: create missing cards and move each to its rule's index. With layout [A, C, Add,
    // stretch] and rules [C, A], C sits at index 1, not 0, so it is moved to 0; A then sits at
    // index 1 and is left alone.
    int position = 0;
    for (const RenameRule &rule : m_model->rules()) {
        RenameRuleCard *card = m_cards.value(rule.id);
        if (!card) {
            // New cards are parented to the scroll area's content widget, which holds
            // m_cardsLayout.
            card = new RenameRuleCard(m_model, rule, m_rulesScroll->widget());
            m_cards.insert(rule.id, card);
        }
        if (m_cardsLayout->indexOf(card) != position) {
            m_cardsLayout->removeWidget(card);
            m_cardsLayout->insertWidget(position, card);
        }
        ++position;
    }
    // Tab order goes first, so new cards' inputs are in the chain; refresh then gives each card
    // its index and flags.
    orderTabStops();
    refresh();
}

void BulkRenameView::orderTabStops()
{
    // Cards come and go after the page is built: without this their inputs would be visited last, after the
    // preview list, and a new card's after the Add Rule button below it.
    QList<QWidget *> stops{m_folderButton};
    // findChildren reaches inputs at any depth inside a card. A widget counts as a stop when its
    // policy includes Tab focus, as StrongFocus does.
    for (RenameRuleCard *card : cards()) {
        for (QWidget *child : card->findChildren<QWidget *>()) {
            if (child->focusPolicy() & Qt::TabFocus)
                stops.append(child);
        }
    }
    stops << m_addRuleButton << m_renameButton << m_undoButton << m_selectAll << m_selectNone << m_list;
    // Chains neighbours pairwise: for [folder, a, b, Add Rule] it sets folder→a, a→b, b→Add Rule.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

void BulkRenameView::refresh()
{
    const std::optional<QString> &folder = m_model->sourceFolder();
    const bool heldBack = m_model->isListingHeldBack();
    // The button gets the folder's last path component, or an empty name with no folder. The count
    // is the number of source files, or NotListed while the listing is held back.
    m_folderButton->setFolder(folder ? FileSystemService::lastPathComponent(*folder) : QString(),
                              heldBack ? RenameFolderButton::NotListed : m_model->sourceFiles().size());

    const QSet<QUuid> &noEffect = m_model->noEffectRuleIDs();
    const QSet<QUuid> &handledEarlier = m_model->handledEarlierRuleIDs();
    const QList<RenameRule> &rules = m_model->rules();
    // The card gets its index in the chain, whether it changes nothing, and whether an earlier
    // rule already handled its names.
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QUuid id = rules.at(i).id;
        if (RenameRuleCard *card = m_cards.value(id))
            card->refresh(i, noEffect.contains(id), handledEarlier.contains(id));
    }

    const bool listed = !m_model->sourceFiles().isEmpty();
    // With no names left, the keyboard in the list goes to the folder's button, the way on: Select None above the
    // list hides with it, and would hand the keyboard on past the page.
    PageFocus::showStackPage(m_previewStack, listed ? 1 : 0, m_folderButton);
    m_countLabel->setVisible(listed);
    m_links->setVisible(listed);
    // Set even while hidden: 3 changed names out of 10 preview pairs reads "(3 of 10 changed)".
    m_countLabel->setText(
        QStringLiteral("(%1 of %2 changed)").arg(m_model->changedCount()).arg(m_model->previewPairs().size()));
    // Only while files are listed, so the warning goes away together with the list.
    const QString refused = listed ? m_model->refusedNamesText() : QString();
    m_refusedNamesText->setText(refused);
    m_refusedNames->setVisible(!refused.isEmpty());
    Announcement::announceChange(m_refusedNamesText, refused);
    refreshEmptyText();
    refreshRunState();
}

void BulkRenameView::refreshEmptyText()
{
    // With no run to wait for, the page is either listing or has no folder, and the folder symbol
    // shows.
    const FileRun *waitsFor = m_model->listingWaitsFor();
    m_emptySymbol->setVisible(waitsFor == nullptr);
    m_waitSymbol->setVisible(waitsFor != nullptr);
    if (!waitsFor) {
        m_emptyText->setText(m_model->isLoading() ? QStringLiteral("Listing the folder\u2026")
                                                  : QStringLiteral("Choose a folder to preview renames"));
        return;
    }
    const FileRun &run = *waitsFor;
    // The folder's names are changing: they are listed once the run has ended.
    const QLocale locale = DisplayLocale::current();
    // Counts use the display locale's digit grouping. A run described as "Moving files" at 1200 of
    // 5000 reads "Moving files… 1,200 of 5,000 done…" in an English locale.
    m_emptyText->setText(QStringLiteral("%1… %2 of %3 done. The folder is listed when the run ends.")
                             .arg(run.description(), locale.toString(run.done()), locale.toString(run.total())));
}

void BulkRenameView::refreshRunState()
{
    const qsizetype count = m_model->changedCount();
    const bool running = m_model->isRenaming();
    // std::exchange stores the current state and returns the previous one, so ended is true only
    // on the first call after the run stops. With true before and false now it is true; on the
    // next call both are false and it is false again.
    const bool ended = std::exchange(m_wasRunning, running) && !running;
    // Ready needs at least one changed name and a chosen folder.
    const bool ready = count >= 1 && m_model->sourceFolder().has_value();
    // How many renames the last run recorded, which is what Undo can take back.
    const qsizetype recorded = m_model->lastRenamePairs().size();
    // The run's buttons are unavailable while it goes, not disabled, so the keyboard stays on the one it was started
    // from rather than going on to the next control.
    QWidget *focused = window()->focusWidget();
    const bool withTheRun = focused && (focused == m_renameButton || focused == m_undoButton);

    const QString undoText = QStringLiteral("Undo Last Rename (%1)").arg(recorded);
    m_undoButton->setText(undoText);
    m_undoButton->setAccessibleName(undoText);
    m_undoButton->setAvailable(!running, running);
    // Shown before any focus move below, since a hidden button cannot take the focus; the row is
    // hidden again further down when nothing is recorded.
    if (recorded > 0)
        m_undoRow->show();
    // The button holding the keyboard is about to become unusable: Rename with nothing ready, or
    // Undo with nothing recorded.
    const bool leaves = (focused == m_renameButton && !ready) || (focused == m_undoButton && recorded == 0);
    if (withTheRun && (ended || leaves)) {
        // The undo names what the run did; after an undo, Rename again, or else the page's first control. Placed
        // before the button it was on hides or is disabled, which would hand it on to the next control.
        if (recorded > 0)
            m_undoButton->setFocus(Qt::OtherFocusReason);
        else if (ready)
            m_renameButton->setFocus(Qt::OtherFocusReason);
        else
            PageFocus::focusFirstControl(this);
    }
    m_renameButton->setState(count, ready, running);
    m_undoRow->setVisible(recorded > 0);

    const std::optional<QString> result = m_model->renameResult();
    // A refusal, while the run that caused it goes on, stands on the result line, without an alert.
    const std::optional<QString> refusal = m_model->refusal();
    // A refusal takes the line over from a result.
    const std::optional<QString> line = refusal ? refusal : result;
    // Going with the keyboard on it: the keyboard goes back to the run's button, not on to the next control.
    if (!line && m_resultLine->hasFocus())
        m_renameButton->setFocus(Qt::OtherFocusReason);
    // The text first: a line coming to show is spoken with what it says as it shows.
    if (line) {
        // The text is only replaced while there is a line, so a hidden line keeps its last text.
        m_resultLine->setText(*line);
        RenameWidgets::setTextColor(m_resultLine,
                                    refusal || m_model->resultIsFailure() ? Theme::red() : Theme::green());
    }
    m_resultLine->setVisible(line.has_value());
    m_resultSpacer->setVisible(!line.has_value());
    // A refusal is a stop of Tab while it shows, to be read again.
    m_resultLine->setFocusPolicy(refusal ? Qt::TabFocus : Qt::NoFocus);
    // Heard as it appears, and again when it says something else or tells of a later rename or undo.
    const quint64 serial = refusal ? 0 : m_model->service().outcome().serial();
    Announcement::announceChange(m_resultLine, line ? QStringLiteral("%1 %2").arg(serial).arg(*line) : QString());

    // Alerts open over a page that is shown; one built while another page is shown opens them when it appears.
    if (isVisible()) {
        // The pointer clears itself when the delete-on-close box is destroyed, so a new
        // confirmation opens only while none is open.
        if (m_model->showConfirm() && !m_confirmation)
            showConfirmation();
        // A quit that stopped the run opens no window on its way out.
        if (result && !m_resultAlert && !RunTracker::shared().isStopping())
            showResult();
        m_model->noteResultShown();
    }
    // The result was cleared from outside the alert, for example by another path through
    // clearResult, so the alert it described is closed as well.
    if (!result && m_resultAlert)
        m_resultAlert->close();
}

void BulkRenameView::showEvent(QShowEvent *event)
{
    // Runs the run-state pass now that isVisible holds, opening any confirmation or result alert
    // that was held back.
    QWidget::showEvent(event);
    refreshRunState();
}

void BulkRenameView::updateAddRuleMenu()
{
    // Each action's stored int gives its rule type back, and the model says whether another rule
    // of it can be added.
    for (QAction *action : m_addRuleMenu->actions())
        action->setEnabled(m_model->canAddRule(RenameRule::RuleType(action->data().toInt())));
}

void BulkRenameView::showConfirmation()
{
    // Starts with no buttons so Cancel and a Rename button with a destructive role can be added in
    // a set order.
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("renameConfirmation"));
    const QString title = QStringLiteral("Rename %1 files?").arg(m_model->changedCount());
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    Alert::setPlainInformativeText(box, confirmMessage());
    box->addButton(QMessageBox::Cancel);
    QPushButton *rename = box->addButton(QStringLiteral("Rename"), QMessageBox::DestructiveRole);
    // Cancel is the default button, so Enter does not rename; button() returns an abstract button,
    // hence the cast.
    box->setDefaultButton(qobject_cast<QPushButton *>(box->button(QMessageBox::Cancel)));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Runs however the box is dismissed. Escape or closing it never reports the Rename button as
    // clicked, so only that button counts as a yes.
    connect(box, &QMessageBox::finished, this, [this, box, rename] {
        const bool confirmed = box->clickedButton() == rename;
        // Cleared on every outcome, so the next run-state pass does not open the box again.
        m_model->setShowConfirm(false);
        // Refused, the keyboard goes to the line that says why rather than back to the button, as if the files
        // were being renamed.
        if (confirmed && !m_model->performRename() && m_model->refusal())
            m_resultLine->setFocus(Qt::OtherFocusReason);
    });
    // Stored in a guarded pointer that empties when the box deletes itself on close.
    m_confirmation = box;
    Alert::open(box);
}

void BulkRenameView::showResult()
{
    auto *box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Rename Complete"), QString(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("renameResultAlert"));
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Rename Complete"));
    // The text is the model's result at the time the box opens, or empty when there is none.
    Alert::setPlainInformativeText(box, m_model->renameResult().value_or(QString()));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Dismissed in any way, the result is gone from the page too.
    connect(box, &QMessageBox::finished, this, [this] { m_model->clearResult(); });
    // Guarded like the confirmation: refreshRunState opens a new one only once this box is gone.
    m_resultAlert = box;
    Alert::open(box);
}

#include "moc_BulkRenameView.cpp"
