/*
 * A card for one cleanup category, looked up in CleanupViewModel by its id each time it is needed.
 * The constructor builds a header (check box, icon tile, name with a safety badge, description,
 * lines for folders the category does not take, a folder button, size and count, an expand
 * chevron) and a collapsible preview (loading row, no-files line, selection header, file list,
 * paging row, closing caption, review row). User actions are passed to the model rather than
 * changing the card. refresh() then re-reads the model and sets every text and visibility. The
 * text getters report only what is visible within the card, and paintEvent draws its rounded
 * frame, tinted while checked.
 */
#include "CleanupCategoryCard.h"

#include "cleanup/CleanupCheckBox.h"
#include "cleanup/CleanupFileListModel.h"
#include "cleanup/CleanupFileListView.h"
#include "cleanup/CleanupTexts.h"
#include "cleanup/CleanupViewModel.h"
#include "cleanup/CleanupWidgets.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/ClipboardText.h"
#include "foundation/DecorativeImage.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FormatBytes.h"
#include "foundation/PillButton.h"
#include "foundation/SymbolBadge.h"
#include "foundation/Theme.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/SymbolIcon.h"
#include "platform/UrlOpener.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int HeaderPadding = 14;
constexpr int PreviewPadding = 14;

// A square button of side pixels with a muted symbol icon and pointing cursor. The tooltip and
// accessible name are taken apart, so a caller can later extend the name without changing the tip.
QToolButton *iconButton(const QString &symbol, const QString &name, const QString &tip, int side, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(SymbolIcon::icon(symbol, Theme::textMuted()));
    button->setFixedSize(side, side);
    button->setToolTip(tip);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

// Both parts are built with empty texts; the refresh at the end fills them from the model, so the
// first paint already shows the category's state.
CleanupCategoryCard::CleanupCategoryCard(CleanupViewModel &model, const QString &categoryId, QWidget *parent)
    : QFrame(parent)
    , m_model(model)
    , m_id(categoryId)
{
    setAttribute(Qt::WA_Hover);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildPreview());
    refresh();
}

// Widgets kept in members are created here with empty text; refresh is what fills and shows or
// hides them.
QWidget *CleanupCategoryCard::buildHeader()
{
    m_header = new QWidget(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(HeaderPadding, HeaderPadding, HeaderPadding, HeaderPadding);
    row->setSpacing(14);

    m_check = new CleanupCheckBox(22, m_header);
    // The click only asks the model to toggle; the box's shown state comes back from
    // category->checked at the next refresh.
    connect(m_check, &QAbstractButton::clicked, this, [this] { m_model.toggleCategory(m_id); });
    row->addWidget(m_check);

    // The icon is read only here, once; refresh never updates it. With the category missing, the
    // tile gets an empty symbol.
    const std::optional<CleanupCategory> category = m_model.category(m_id);
    auto *tile = new SymbolBadge(category ? category->icon : QString(), 38, 16, 8, m_header);
    tile->setColor(Theme::orange(), 0.1);
    row->addWidget(tile);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    m_name = CleanupWidgets::textLabel({}, Theme::font(13, QFont::DemiBold), Theme::textPrimary(), m_header);
    nameRow->addWidget(m_name);
    // The object name lets refresh's "#safetyBadge" style rule reach this widget alone, not the
    // labels inside it.
    m_badge = new QWidget(m_header);
    m_badge->setObjectName(QStringLiteral("safetyBadge"));
    auto *badgeRow = new QHBoxLayout(m_badge);
    badgeRow->setContentsMargins(6, 2, 6, 2);
    badgeRow->setSpacing(3);
    m_badgeIcon = new QLabel(m_badge);
    DecorativeImage::mark(m_badgeIcon);
    m_badgeIcon->setFixedSize(8, 8);
    badgeRow->addWidget(m_badgeIcon);
    m_badgeText = CleanupWidgets::textLabel({}, Theme::font(9, QFont::Bold), Theme::green(), m_badge);
    badgeRow->addWidget(m_badgeText);
    nameRow->addWidget(m_badge);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    // The description is cut with an ellipsis to keep one line, while the elsewhere label below
    // wraps, since it can hold one line per folder.
    m_description = new ElidedLabel({}, Qt::ElideRight, m_header);
    m_description->setFont(Theme::font(11));
    m_description->setColor(Theme::textFaint());
    texts->addWidget(m_description);
    m_elsewhere = CleanupWidgets::textLabel({}, Theme::font(11), Theme::orange(), m_header);
    m_elsewhere->setWordWrap(true);
    texts->addWidget(m_elsewhere);
    row->addLayout(texts, 1);

    // The same text serves as tooltip and accessible name here; refresh appends the category name
    // to the accessible name.
    m_reveal =
        iconButton(QStringLiteral("folder"), CleanupTexts::revealLabel(), CleanupTexts::revealLabel(), 28, m_header);
    m_reveal->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; }"
                                           "QToolButton:focus { border-color: %3; }")
                                .arg(Theme::background().name(), Theme::border().name(), Theme::blue().name()));
    connect(m_reveal, &QToolButton::clicked, this, &CleanupCategoryCard::revealCategoryFolder);
    row->addWidget(m_reveal);

    auto *figures = new QVBoxLayout;
    figures->setSpacing(3);
    m_size = CleanupWidgets::textLabel({}, Theme::font(14, QFont::Bold), Theme::textPrimary(), m_header);
    m_size->setAlignment(Qt::AlignRight);
    m_count = CleanupWidgets::textLabel({}, Theme::font(11), Theme::textFaint(), m_header);
    m_count->setAlignment(Qt::AlignRight);
    figures->addWidget(m_size);
    figures->addWidget(m_count);
    // One width for every card, so folder buttons and sizes line up down the list.
    m_size->setMinimumWidth(QFontMetrics(m_size->font()).horizontalAdvance(QStringLiteral("999.9 MB")));
    row->addLayout(figures);

    // This accessible name is a start only: refresh replaces it with one naming the expanded state
    // and the category.
    m_chevron = iconButton(QStringLiteral("chevron.down"), QStringLiteral("Expand file preview"),
                           QStringLiteral("Preview files"), 24, m_header);
    m_chevron->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"
                                            "QToolButton:focus { border: 1px solid %1; border-radius: 4px; }")
                                 .arg(Theme::blue().name()));
    connect(m_chevron, &QToolButton::clicked, this, [this] { m_model.togglePreview(m_id); });
    row->addWidget(m_chevron);
    return m_header;
}

// Every row here starts visible; refresh decides which show, from whether the category's listing
// has arrived and how many entries it has.
QWidget *CleanupCategoryCard::buildPreview()
{
    m_preview = new QWidget(this);
    auto *column = new QVBoxLayout(m_preview);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(6);

    auto *divider = new QFrame(m_preview);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::border().name()));
    column->addWidget(divider);

    // Rows inside their own layout get their inset from this lambda, while plain labels get the
    // same PreviewPadding through setContentsMargins, so every row lines up.
    const auto padded = [](QLayout *layout) { layout->setContentsMargins(PreviewPadding, 0, PreviewPadding, 0); };

    m_loadingRow = new QWidget(m_preview);
    auto *loading = new QHBoxLayout(m_loadingRow);
    padded(loading);
    loading->setSpacing(8);
    loading->addWidget(new ActivitySpinner(11, Theme::textMuted(), m_loadingRow));
    loading->addWidget(CleanupWidgets::textLabel(QStringLiteral("Loading file preview..."), Theme::font(11),
                                                 Theme::textMuted(), m_loadingRow));
    loading->addStretch(1);
    column->addWidget(m_loadingRow);

    m_noFiles = CleanupWidgets::textLabel(QStringLiteral("No matching files found."), Theme::font(11),
                                          Theme::textFaint(), m_preview);
    m_noFiles->setContentsMargins(PreviewPadding, 0, PreviewPadding, 0);
    column->addWidget(m_noFiles);

    m_previewHeader = new QWidget(m_preview);
    auto *header = new QHBoxLayout(m_previewHeader);
    padded(header);
    header->setSpacing(6);
    header->addWidget(CleanupWidgets::textLabel(QStringLiteral("Select files to delete (largest first)"),
                                                Theme::font(11, QFont::Medium), Theme::textMuted(), m_previewHeader));
    QLabel *info = CleanupWidgets::symbolLabel(QStringLiteral("info.circle"), Theme::textFaint(), 9, m_previewHeader);
    info->setToolTip(QStringLiteral("Right-click any file for more actions"));
    header->addWidget(info);
    header->addStretch(1);
    m_selectedFiles = CleanupWidgets::textLabel({}, Theme::font(10, QFont::Medium), Theme::green(), m_previewHeader);
    header->addWidget(m_selectedFiles);
    m_selectAllFiles = CleanupWidgets::selectAllLabel(10, m_previewHeader);
    connect(m_selectAllFiles, &QAbstractButton::clicked, this, [this] { m_model.selectAllFiles(m_id); });
    header->addWidget(m_selectAllFiles);
    header->addWidget(
        CleanupWidgets::textLabel(QStringLiteral("|"), Theme::font(10), Theme::textFaint(), m_previewHeader));
    m_selectNoFiles = CleanupWidgets::selectNoneLabel(10, m_previewHeader);
    connect(m_selectNoFiles, &QAbstractButton::clicked, this, [this] { m_model.deselectAllFiles(m_id); });
    header->addWidget(m_selectNoFiles);
    column->addWidget(m_previewHeader);

    // The model is parented to the card, not to the preview widget. refresh feeds it the entries,
    // how many to show and which paths are chosen.
    m_fileModel = new CleanupFileListModel(this);
    m_fileList = new CleanupFileListView(m_fileModel, m_preview);
    // Toggling a file goes to the model; reveal, open and copy are handled by this card on the
    // path the view sends.
    connect(m_fileList, &CleanupFileListView::toggleRequested, this,
            [this](const QString &path) { m_model.toggleFile(m_id, path); });
    connect(m_fileList, &CleanupFileListView::revealRequested, this, &CleanupCategoryCard::revealFile);
    connect(m_fileList, &CleanupFileListView::openRequested, this, &CleanupCategoryCard::openFile);
    connect(m_fileList, &CleanupFileListView::copyRequested, this, &CleanupCategoryCard::copyFilePath);
    // The current row's rectangle is in viewport coordinates and is mapped to card coordinates
    // before rowFocused is emitted. A row at viewport (0, 40) comes out shifted by the viewport's
    // offset inside the card.
    connect(m_fileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid()) {
                    const QRect rect = m_fileList->visualRect(current);
                    Q_EMIT rowFocused(QRect(m_fileList->viewport()->mapTo(this, rect.topLeft()), rect.size()));
                }
            });
    column->addWidget(m_fileList);

    m_pagingRow = new QWidget(m_preview);
    auto *paging = new QHBoxLayout(m_pagingRow);
    paging->setContentsMargins(PreviewPadding, 8, PreviewPadding, 8);
    paging->setSpacing(14);
    m_showMore = CleanupWidgets::linkButton({}, 11, QFont::DemiBold, Theme::blue(), m_pagingRow);
    connect(m_showMore, &QAbstractButton::clicked, this, [this] { m_model.showMorePreviewRows(m_id); });
    paging->addWidget(m_showMore);
    m_showAll = CleanupWidgets::linkButton({}, 11, QFont::Normal, Theme::blue(), m_pagingRow);
    connect(m_showAll, &QAbstractButton::clicked, this, [this] { m_model.showAllPreviewRows(m_id); });
    paging->addWidget(m_showAll);
    paging->addStretch(1);
    m_shownOf = CleanupWidgets::textLabel({}, Theme::font(10), Theme::textFaint(), m_pagingRow);
    paging->addWidget(m_shownOf);
    column->addWidget(m_pagingRow);

    m_closing = CleanupWidgets::textLabel({}, Theme::font(10), Theme::textFaint(), m_preview);
    m_closing->setContentsMargins(PreviewPadding, 4, PreviewPadding, 0);
    column->addWidget(m_closing);

    m_reviewRow = new QWidget(m_preview);
    auto *review = new QHBoxLayout(m_reviewRow);
    review->setContentsMargins(PreviewPadding, 4, PreviewPadding, 0);
    review->setSpacing(8);
    m_review = new QCheckBox(QStringLiteral("I've reviewed these files"), m_reviewRow);
    m_review->setFont(Theme::font(11, QFont::Medium));
    QPalette reviewPalette = m_review->palette();
    reviewPalette.setColor(QPalette::WindowText, Theme::textPrimary());
    m_review->setPalette(reviewPalette);
    // toggled, not clicked: a screen reader or shortcut changes it without a click.
    connect(m_review, &QCheckBox::toggled, this, [this](bool on) {
        // When the model already holds this value, nothing is sent, so no redundant setReviewed
        // call happens.
        if (on != m_model.isReviewed(m_id))
            m_model.setReviewed(m_id, on);
    });
    review->addWidget(m_review);
    review->addStretch(1);
    m_selectionCaption = CleanupWidgets::textLabel({}, Theme::font(10), Theme::textFaint(), m_reviewRow);
    review->addWidget(m_selectionCaption);
    column->addWidget(m_reviewRow);
    return m_preview;
}

// The header is rewritten on every call; the preview's contents only while the card is expanded. A
// collapsed card keeps its last preview state until it is refreshed while expanded.
void CleanupCategoryCard::refresh()
{
    const std::optional<CleanupCategory> category = m_model.category(m_id);
    if (!category) {
        // The texts stay as they were; only the whole card is disabled.
        setEnabled(false); // its category left the list: nothing here acts any more
        return;
    }
    // Cached for paintEvent, which draws the checked tint and border from it.
    m_checked = category->checked;
    const bool locked = m_model.isLockedForReview(m_id);
    m_check->setChecked(category->checked);
    // The box cannot be changed while the model locks the category for review, nor when the
    // category offers nothing (only folders that lead elsewhere).
    m_check->setEnabled(!locked && !category->offersNothing());
    m_check->setAccessibleName(category->name);
    m_fileList->setAccessibleName(category->name + QLatin1String(" files"));
    // Five cards offer the same two buttons: the category tells them apart.
    m_reveal->setAccessibleName(CleanupTexts::revealLabel() + QLatin1String(", ") + category->name);
    m_name->setText(category->name);
    m_description->setText(category->description);
    m_elsewhere->setText(category->elsewhere.join(u'\n'));
    m_elsewhere->setVisible(!category->elsewhere.isEmpty());
    m_size->setText(formatBytes(category->size));
    // For "empty-folders" fileCount holds a number of folders, so the unit changes with it: 12
    // reads "12 folders" there and "12 files" elsewhere.
    m_count->setText((category->isEmptyFolders() ? QStringLiteral("%1 folders") : QStringLiteral("%1 files"))
                         .arg(category->fileCount));

    // One colour drives the badge text, its icon and its background. The background takes that
    // colour at alpha 38 of 255, roughly 15%.
    const QColor badgeColor = category->safe ? Theme::green() : Theme::red();
    m_badgeText->setText(category->safe ? QStringLiteral("SAFE TO DELETE") : QStringLiteral("REVIEW REQUIRED"));
    QPalette badgePalette = m_badgeText->palette();
    badgePalette.setColor(QPalette::WindowText, badgeColor);
    m_badgeText->setPalette(badgePalette);
    m_badgeIcon->setPixmap(SymbolIcon::pixmap(category->safe ? QStringLiteral("checkmark.shield.fill")
                                                             : QStringLiteral("exclamationmark.triangle.fill"),
                                              badgeColor, 8, devicePixelRatioF()));
    m_badge->setStyleSheet(QStringLiteral("#safetyBadge { background: rgba(%1, %2, %3, 38); border-radius: 4px; }")
                               .arg(badgeColor.red())
                               .arg(badgeColor.green())
                               .arg(badgeColor.blue()));
    m_badge->setToolTip(category->safe
                            ? QStringLiteral("These files are automatically regenerated by apps when needed. "
                                             "No user data will be lost.")
                            : QStringLiteral("This category may contain personal files. Expand and review "
                                             "the file list before selecting."));

    const bool expanded = m_model.isExpanded(m_id);
    m_chevron->setIcon(
        SymbolIcon::icon(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), Theme::textMuted()));
    m_chevron->setAccessibleName(
        (expanded ? QStringLiteral("Collapse file preview") : QStringLiteral("Expand file preview"))
        + QLatin1String(", ") + category->name);
    // A preview closing with the keyboard in it (a rescan closes them all) hands it to its toggle first: hidden with
    // it, Qt would hand it on to the next card, or past the page to the sidebar.
    const QWidget *focused = window()->focusWidget();
    if (!expanded && focused && m_preview->isVisible() && m_preview->isAncestorOf(focused))
        m_chevron->setFocus(Qt::OtherFocusReason);
    m_preview->setVisible(expanded);
    // The frame is repainted here because m_checked may have changed its tint and border.
    update();
    if (!expanded)
        return;

    // A category absent from previewFiles has no listing yet and shows the loading row. One
    // present with an empty list shows the no-files line.
    const QHash<QString, QList<CleanupPreviewEntry>> previews = m_model.previewFiles();
    const auto listed = previews.constFind(m_id);
    const bool loaded = listed != previews.cend();
    const QList<CleanupPreviewEntry> entries = loaded ? *listed : QList<CleanupPreviewEntry>();
    // value() gives an empty set for a category with nothing chosen, which hides the selected
    // count below.
    const QSet<QString> chosen = m_model.selectedFilePaths().value(m_id);
    const int count = int(entries.size());
    const int shown = m_model.visibleRowCount(m_id);

    m_loadingRow->setVisible(!loaded);
    m_noFiles->setVisible(loaded && entries.isEmpty());
    m_previewHeader->setVisible(loaded && !entries.isEmpty());
    m_fileList->setVisible(loaded && !entries.isEmpty());
    m_fileModel->setContents(entries, shown, chosen);
    m_selectedFiles->setVisible(!chosen.isEmpty());
    m_selectedFiles->setText(
        QStringLiteral("%1 selected \u00b7 %2").arg(chosen.size()).arg(formatBytes(m_model.selectedBytes(m_id))));

    // With 120 entries and 50 shown, remaining is 70: the paging row shows and offers 70 more.
    // Once shown reaches count, remaining is 0 or less, the paging row hides and the closing
    // caption is set instead.
    const int remaining = count - shown;
    m_pagingRow->setVisible(loaded && remaining >= 1);
    m_showMore->setText(CleanupTexts::showMoreLabel(remaining));
    m_showAll->setText(CleanupTexts::showAllLabel(count));
    m_shownOf->setText(CleanupTexts::shownOfText(shown, count));
    m_closing->setText(remaining < 1 ? CleanupTexts::closingCaption(count) : QString());
    // Visibility follows the text, so an empty caption from closingCaption also hides the line.
    m_closing->setVisible(loaded && !m_closing->text().isEmpty());

    // The row shows once loaded, even for a safe category, where only its selection caption
    // appears because the box beside it is hidden.
    m_reviewRow->setVisible(loaded);
    m_review->setVisible(!category->safe);
    {
        // Without the blocker, setting the box from the model would emit toggled and send the same
        // value back through setReviewed.
        const QSignalBlocker blocker(m_review);
        m_review->setChecked(m_model.isReviewed(m_id));
    }
    m_selectionCaption->setText(
        CleanupTexts::selectionCaption(int(chosen.size()), category->checked, category->isOldDownloads()));
    QPalette captionPalette = m_selectionCaption->palette();
    // With nothing chosen, the caption turns orange at 80% to stand out; otherwise it stays faint.
    captionPalette.setColor(QPalette::WindowText,
                            chosen.isEmpty() ? CleanupWidgets::withAlpha(Theme::orange(), 0.8) : Theme::textFaint());
    m_selectionCaption->setPalette(captionPalette);
}

QString CleanupCategoryCard::badgeText() const
{
    return m_badgeText->text();
}

QString CleanupCategoryCard::sizeText() const
{
    return m_size->text();
}

QString CleanupCategoryCard::countText() const
{
    return m_count->text();
}

QString CleanupCategoryCard::elsewhereText() const
{
    // isVisibleTo(this) asks whether the label would show within the card, so these getters answer
    // even while the card itself is hidden.
    return m_elsewhere->isVisibleTo(this) ? m_elsewhere->text() : QString();
}

QString CleanupCategoryCard::shownOfText() const
{
    return m_pagingRow->isVisibleTo(this) ? m_shownOf->text() : QString();
}

QString CleanupCategoryCard::closingCaption() const
{
    return m_closing->isVisibleTo(this) ? m_closing->text() : QString();
}

QString CleanupCategoryCard::selectionCaption() const
{
    return m_reviewRow->isVisibleTo(this) ? m_selectionCaption->text() : QString();
}

QString CleanupCategoryCard::selectedFilesText() const
{
    // Both must be visible: the count shows only once files are listed and at least one is chosen.
    return m_previewHeader->isVisibleTo(this) && m_selectedFiles->isVisibleTo(this) ? m_selectedFiles->text()
                                                                                    : QString();
}

// Returns the loading text or the no-files text. It returns empty while collapsed or while a file
// list is shown.
QString CleanupCategoryCard::previewStateText() const
{
    if (!m_preview->isVisibleTo(this))
        return {};
    if (m_loadingRow->isVisibleTo(this))
        return QStringLiteral("Loading file preview...");
    if (m_noFiles->isVisibleTo(this))
        return m_noFiles->text();
    return {};
}

void CleanupCategoryCard::revealCategoryFolder()
{
    const std::optional<CleanupCategory> category = m_model.category(m_id);
    // With no category or no folder, the button does nothing. Otherwise only the first of its
    // paths opens.
    if (!category || category->paths.isEmpty())
        return;
    // The folder itself opens, not its parent with the folder selected.
    UrlOpener::instance().open(FileName::toFileUrl(category->paths.first()));
}

// Each of these three acts on the path the file list sent, with no check against the category.
void CleanupCategoryCard::revealFile(const QString &path)
{
    FileViewer::instance().revealAndSelect({path});
}

void CleanupCategoryCard::openFile(const QString &path)
{
    FileViewer::instance().openWithDefaultApp(path);
}

void CleanupCategoryCard::copyFilePath(const QString &path)
{
    ClipboardText::copy(path);
}

void CleanupCategoryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the one-pixel border on pixel centres, so the rounded outline is
    // drawn crisp and inside the card.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, Theme::surface());
    // While checked, the surface gets a 4% orange wash and the border turns 30% orange; unchecked,
    // it keeps the plain border colour.
    if (m_checked)
        painter.fillPath(shape, CleanupWidgets::withAlpha(Theme::orange(), 0.04));
    painter.setPen(QPen(m_checked ? CleanupWidgets::withAlpha(Theme::orange(), 0.3) : Theme::border(), 1));
    painter.drawPath(shape);
}

void CleanupCategoryCard::mousePressEvent(QMouseEvent *event)
{
    // Only a press inside the header is accepted, which is what makes Qt deliver the matching
    // release here; elsewhere the press goes on to the parent.
    event->setAccepted(m_header->geometry().contains(event->position().toPoint()));
}

void CleanupCategoryCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A click on the header's name or free space opens or closes the preview; its buttons take their own.
    if (event->button() == Qt::LeftButton && m_header->geometry().contains(event->position().toPoint()))
        m_model.togglePreview(m_id);
}

#include "moc_CleanupCategoryCard.cpp"
