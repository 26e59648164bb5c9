/*
 * Builds the Search page: a header with the query field, a row of kind chips, and a stack showing
 * a searching state, an empty state with suggestions, or the results table. Results come from the
 * single shared SearchService and are mirrored into a SearchResultsModel narrowed by the selected
 * kind. Changes to results, searching and trashing all call refresh(), which recomputes the
 * labels, the spoken announcements, the shown stack pages and where keyboard focus lands. Row
 * actions look up a SearchResult by row in the model and act on its path. A Trash move is started
 * through the service; the page only reports its progress, refusal, failure or success.
 */
#include "SearchView.h"

#include "browser/FileItemTexts.h"
#include "browser/SearchButton.h"
#include "browser/SearchChip.h"
#include "browser/SearchKindFilter.h"
#include "browser/SearchResultDelegate.h"
#include "browser/SearchResultsHeader.h"
#include "browser/SearchResultsListView.h"
#include "browser/SearchResultsModel.h"
#include "browser/SearchService.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/Announcement.h"
#include "foundation/ClipboardText.h"
#include "foundation/DecorativeImage.h"
#include "foundation/DisplayLocale.h"
#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FileSystemService.h"
#include "foundation/PageFocus.h"
#include "foundation/RunTracker.h"
#include "foundation/Theme.h"
#include "platform/FileViewer.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// A default font with only its pixel size and weight changed, so the family stays the
// application's own.
QFont pixelFont(int size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// Plain text format keeps a query or file name that looks like markup shown literally; the colour
// is set through the palette's WindowText role.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The pixmap is drawn at the parent's device pixel ratio (1.0 without a parent) so it stays sharp
// on dense screens, and the label is fixed to the symbol's size.
QLabel *symbolLabel(const QString &symbol, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(SymbolIcon::pixmap(symbol, color, size, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(size, size);
    DecorativeImage::mark(label);
    return label;
}

// A surface-coloured band with a 1-point line along its bottom edge.
QWidget *band(const QString &name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    // A plain QWidget paints no style sheet background without this attribute.
    widget->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this widget's object name, so children do not pick up the background or
    // the bottom border.
    widget->setStyleSheet(QStringLiteral("#%1 { background: %2; border: none; border-bottom: 1px solid %3; }")
                              .arg(name, Theme::surface().name(), Theme::border().name()));
    return widget;
}

QString trimmedQuery(const QString &text)
{
    // Spaces of every kind and tabs go; line breaks stay.
    const auto isBlank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    // For example "\t report  " becomes "report", while "a\n" keeps its line break because a
    // newline is not a space separator.
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

SearchView::SearchView(QWidget *parent)
    : QWidget(parent)
    , m_service(SearchService::shared())
    , m_model(new SearchResultsModel(this))
    // A move that went before this page was built was said where it was asked for.
    , m_moveSaid(m_service.trashMovedLine().has_value())
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::background());
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildKindChips());

    // The order of these three pages fixes the indexes refresh() uses: 0 searching, 1 empty, 2
    // results.
    m_content = new QStackedWidget(this);
    m_content->addWidget(buildSearchingState());
    m_content->addWidget(buildEmptyState());
    m_content->addWidget(buildResultsTable());
    layout->addWidget(m_content, 1);

    // The shared service may already hold results from before this page existed, so the model
    // starts with them.
    m_model->setResults(m_service.results());
    connect(&m_service, &SearchService::resultsChanged, this, [this] {
        // The model is updated before refresh() so the count and the no-results page read the new
        // rows.
        m_model->setResults(m_service.results());
        refresh();
    });
    connect(&m_service, &SearchService::isSearchingChanged, this, &SearchView::refresh);
    connect(&m_service, &SearchService::trashingChanged, this, &SearchView::refresh);
    connect(&m_service, &SearchService::trashFinished, this, &SearchView::trashFinished);
    // The line of a refused move goes once the run it names has ended.
    connect(&RunTracker::shared(), &RunTracker::changed, this, [this] {
        // RunTracker changes for any run; only a page showing a refusal line needs to recompute,
        // since that line depends on which runs are still going.
        if (m_trashRefused)
            refresh();
    });
    // One refresh sets every label, the shown pages and the focus from the service's current
    // state.
    refresh();
}

QWidget *SearchView::buildHeader()
{
    QWidget *header = band(QStringLiteral("searchHeader"), this);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), Theme::blue(), 16, header));
    titleRow->addWidget(textLabel(QStringLiteral("Search"), pixelFont(16, QFont::Bold), Theme::textPrimary(), header));
    // The stretch pushes the Trash note and the result count to the right end of the title row.
    titleRow->addStretch(1);
    // A long name gives way in its middle, never the count beside it.
    m_trashNote = new ElidedLabel(QString(), Qt::ElideMiddle, header);
    m_trashNote->setObjectName(QStringLiteral("trashNote"));
    m_trashNote->setFont(pixelFont(12));
    m_trashNote->setColor(Theme::textMuted());
    // A refused or failed move on it is heard when it appears.
    Announcement::makeAlert(m_trashNote);
    titleRow->addWidget(m_trashNote);
    m_countLabel = textLabel({}, pixelFont(12), Theme::textFaint(), header);
    m_countLabel->setObjectName(QStringLiteral("resultCount"));
    // Made an alert like the note; refresh() decides when its text is actually announced.
    Announcement::makeAlert(m_countLabel);
    titleRow->addWidget(m_countLabel);
    column->addLayout(titleRow);

    auto *box = new QWidget(header);
    box->setObjectName(QStringLiteral("searchBox"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("#searchBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(Theme::background().name(), Theme::border().name()));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 8, 12, 8);
    boxRow->setSpacing(8);

    // Page 0 holds the magnifying glass, page 1 the spinner; refresh() picks one from whether a
    // search runs.
    m_statusSlot = new QStackedWidget(box);
    // Fixed size, so swapping glass and spinner never shifts the field beside it.
    m_statusSlot->setFixedSize(16, 16);
    // In a holder, as the spinner is: the stack would list the glass to screen readers.
    auto *glassHolder = new QWidget(m_statusSlot);
    auto *glassLayout = new QHBoxLayout(glassHolder);
    glassLayout->setContentsMargins(0, 0, 0, 0);
    auto *glass = symbolLabel(QStringLiteral("magnifyingglass"), Theme::textFaint(), 13, glassHolder);
    glass->setFixedSize(16, 16);
    glass->setAlignment(Qt::AlignCenter);
    glassLayout->addWidget(glass, 0, Qt::AlignCenter);
    auto *spinnerHolder = new QWidget(m_statusSlot);
    auto *spinnerLayout = new QHBoxLayout(spinnerHolder);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(new ActivitySpinner(11, Theme::textMuted(), spinnerHolder), 0, Qt::AlignCenter);
    m_statusSlot->addWidget(glassHolder);
    m_statusSlot->addWidget(spinnerHolder);
    boxRow->addWidget(m_statusSlot);

    m_field = new QLineEdit(box);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setAccessibleName(QStringLiteral("Search for files and folders"));
    m_field->setPlaceholderText(QStringLiteral("Search for files and folders..."));
    m_field->setFont(pixelFont(14));
    m_field->setFrame(false);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, Theme::textPrimary());
    fieldPalette.setColor(QPalette::PlaceholderText, Theme::textFaint());
    fieldPalette.setColor(QPalette::Highlight, Theme::blue());
    m_field->setPalette(fieldPalette);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // Enter runs the search; typing alone never starts one.
    connect(m_field, &QLineEdit::returnPressed, this, &SearchView::performSearch);
    // Focusing the page (Ctrl+K while it is shown) focuses the field.
    setFocusProxy(m_field);
    // Down from the field goes on into the results.
    m_field->installEventFilter(this);
    // Typing only refreshes, which shows or hides the Clear button as the field gains or loses
    // text.
    connect(m_field, &QLineEdit::textChanged, this, &SearchView::refresh);
    boxRow->addWidget(m_field, 1);

    m_clearButton = new QToolButton(box);
    m_clearButton->setObjectName(QStringLiteral("clearSearch"));
    m_clearButton->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), Theme::textFaint()));
    m_clearButton->setIconSize(QSize(13, 13));
    m_clearButton->setAutoRaise(true);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    m_clearButton->setAccessibleName(QStringLiteral("Clear search"));
    m_clearButton->setToolTip(QStringLiteral("Clear search"));
    m_clearButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    connect(m_clearButton, &QToolButton::clicked, this, &SearchView::clearSearch);
    boxRow->addWidget(m_clearButton);

    m_searchButton = new SearchButton(box);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    // One button both starts a search and cancels a running one.
    connect(m_searchButton, &SearchButton::clicked, this, &SearchView::searchOrCancel);
    boxRow->addWidget(m_searchButton);

    column->addWidget(box);
    return header;
}

QWidget *SearchView::buildKindChips()
{
    QWidget *row = band(QStringLiteral("kindChips"), this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(6);
    for (const SearchKindFilter::Kind &kind : SearchKindFilter::kinds()) {
        auto *chip = new SearchChip(SearchChip::Style::Kind, kind.symbol, kind.label, row);
        // setSelectedType() finds the chip to check by this object name, so name and key must stay
        // in step.
        chip->setObjectName(QStringLiteral("kind-") + kind.key);
        chip->setChecked(kind.key == m_selectedType);
        // A click selects the kind even when it is already selected, which refilters and refreshes
        // again.
        connect(chip, &SearchChip::clicked, this, [this, key = kind.key] { setSelectedType(key); });
        // Checked without a click, as a screen reader's toggle action does.
        connect(chip, &SearchChip::toggled, this, [this, key = kind.key](bool checked) {
            // The guard stops re-entry: setSelectedType() stores the key before checking chips, so
            // the toggled signal it causes sees the key already selected and does nothing.
            if (checked && key != m_selectedType)
                setSelectedType(key);
        });
        m_kindChips.append(chip);
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    return row;
}

QWidget *SearchView::buildSearchingState()
{
    auto *state = new QWidget(this);
    state->setObjectName(QStringLiteral("searchingState"));
    auto *column = new QVBoxLayout(state);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new ActivitySpinner(20, Theme::textMuted(), state), 0, Qt::AlignHCenter);
    // Its text is filled in by refresh() from the last searched query.
    m_searchingLabel = textLabel({}, pixelFont(13), Theme::textMuted(), state);
    m_searchingLabel->setObjectName(QStringLiteral("searchingText"));
    column->addWidget(m_searchingLabel, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(QStringLiteral("This may take a few seconds on large folders"), pixelFont(11),
                                Theme::textFaint(), state),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return state;
}

QWidget *SearchView::buildEmptyState()
{
    auto *state = new QWidget(this);
    state->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(state);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), Theme::textFaint(), 48, state), 0,
                      Qt::AlignHCenter);
    column->addWidget(
        textLabel(QStringLiteral("Search your files"), pixelFont(16, QFont::Medium), Theme::textMuted(), state), 0,
        Qt::AlignHCenter);
    column->addWidget(textLabel(QStringLiteral("Type a file name and press Enter or click Search"), pixelFont(12),
                                Theme::textFaint(), state),
                      0, Qt::AlignHCenter);
    column->addSpacing(8);

    auto *suggestionsColumn = new QVBoxLayout;
    suggestionsColumn->setSpacing(6);
    QFont caption = pixelFont(10, QFont::Bold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    suggestionsColumn->addWidget(textLabel(QStringLiteral("SUGGESTIONS"), caption, Theme::textFaint(), state), 0,
                                 Qt::AlignHCenter);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addStretch(1);
    // Clicking one puts its label in the field and runs performSearch(), so the label text itself
    // becomes the searched name.
    for (const Suggestion &suggestion : suggestions()) {
        auto *chip = new SearchChip(SearchChip::Style::Suggestion, suggestion.symbol, suggestion.label, state);
        chip->setObjectName(QStringLiteral("suggestion"));
        connect(chip, &SearchChip::clicked, this, [this, label = suggestion.label] { applySuggestion(label); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    suggestionsColumn->addLayout(chips);
    column->addLayout(suggestionsColumn);
    column->addStretch(1);
    return state;
}

QWidget *SearchView::buildResultsTable()
{
    auto *table = new QWidget(this);
    table->setObjectName(QStringLiteral("resultsTable"));
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_resultsHeader = new SearchResultsHeader(table);
    column->addWidget(m_resultsHeader);

    // Page 0 is the list, page 1 the no-results state; refresh() picks by whether the model has
    // rows.
    m_resultsBody = new QStackedWidget(table);
    m_list = new SearchResultsListView(m_resultsBody);
    m_list->setObjectName(QStringLiteral("resultsList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchResultDelegate(m_list));
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Theme::background());
    m_list->setPalette(listPalette);
    m_list->viewport()->setAutoFillBackground(true);
    m_list->viewport()->setPalette(listPalette);
    // resultAt() yields a default SearchResult for a row out of range, so handlers receive an
    // empty result rather than failing.
    const auto resultAt = [this](int row) { return m_model->resultAt(row); };
    connect(m_list, &SearchResultsListView::rowClicked, this,
            [this, resultAt](int row) { selectResult(resultAt(row)); });
    connect(m_list, &SearchResultsListView::rowDoubleClicked, this,
            [this, resultAt](int row) { openResult(resultAt(row)); });
    connect(m_list, &SearchResultsListView::openButtonClicked, this,
            [this, resultAt](int row) { quickOpenResult(resultAt(row)); });
    connect(m_list, &SearchResultsListView::revealButtonClicked, this,
            [this, resultAt](int row) { revealResult(resultAt(row)); });
    connect(m_list, &SearchResultsListView::contextMenuRequested, this, &SearchView::showContextMenu);
    // Watched for resizes so the column titles keep aligned with the rows when the scroll bar
    // comes and goes.
    m_list->viewport()->installEventFilter(this);
    m_resultsBody->addWidget(m_list);

    auto *noResults = new QWidget(m_resultsBody);
    noResults->setObjectName(QStringLiteral("noResultsState"));
    auto *noResultsColumn = new QVBoxLayout(noResults);
    noResultsColumn->setContentsMargins(0, 60, 0, 60);
    noResultsColumn->setSpacing(8);
    noResultsColumn->addWidget(symbolLabel(QStringLiteral("questionmark.folder"), Theme::textFaint(), 28, noResults), 0,
                               Qt::AlignHCenter);
    m_noResultsLabel = textLabel({}, pixelFont(13), Theme::textMuted(), noResults);
    m_noResultsLabel->setObjectName(QStringLiteral("noResultsText"));
    noResultsColumn->addWidget(m_noResultsLabel, 0, Qt::AlignHCenter);
    m_noResultsHint = textLabel({}, pixelFont(11), Theme::textFaint(), noResults);
    m_noResultsHint->setObjectName(QStringLiteral("noResultsHint"));
    noResultsColumn->addWidget(m_noResultsHint, 0, Qt::AlignHCenter);
    noResultsColumn->addStretch(1);
    m_resultsBody->addWidget(noResults);

    column->addWidget(m_resultsBody, 1);
    return table;
}

const QList<SearchView::Suggestion> &SearchView::suggestions()
{
    // Built once; its order is the order of the suggestion chips.
    static const QList<Suggestion> table{
        {QStringLiteral("Large files"), QStringLiteral("cube.fill")},
        {QStringLiteral(".dmg installers"), QStringLiteral("opticaldisc.fill")},
        {QStringLiteral("Screenshots"), QStringLiteral("camera.fill")},
        {QStringLiteral(".zip archives"), QStringLiteral("doc.zipper")},
    };
    return table;
}

QString SearchView::query() const
{
    return m_field->text();
}

void SearchView::setQuery(const QString &text)
{
    m_field->setText(text);
}

void SearchView::setSelectedType(const QString &key)
{
    m_selectedType = key;
    for (SearchChip *chip : std::as_const(m_kindChips))
        chip->setChecked(chip->objectName() == QStringLiteral("kind-") + key);
    // The model refilters its rows to the new kind before the refresh reads its row count.
    m_model->setKind(key);
    refresh();
}

QList<SearchResult> SearchView::filteredResults() const
{
    // Filters the service's current results directly, with the same key the model uses, without
    // going through the model.
    return SearchKindFilter::filter(m_service.results(), m_selectedType);
}

SearchView::Content SearchView::content() const
{
    // Searching shows only while nothing is listed yet; a new search over existing results keeps
    // them on screen with the spinner in the field.
    if (m_service.isSearching() && m_service.results().isEmpty())
        return Content::Searching;
    // A page built while the service still holds results shows Empty until a search is run from
    // this page.
    if (m_lastSearchedQuery.isEmpty())
        return Content::Empty;
    return Content::Results;
}

bool SearchView::isShowingNoResults() const
{
    // Counts the model's rows after the kind filter, so hits all filtered out by kind also count
    // as no results.
    return content() == Content::Results && m_model->rowCount() == 0;
}

void SearchView::performSearch()
{
    const QString trimmed = trimmedQuery(m_field->text());
    // A blank query does nothing at all, leaving the last results and searched query in place.
    if (trimmed.isEmpty())
        return;
    m_lastSearchedQuery = trimmed;
    // Only the trimmed text is sent, with the service's default root (the home folder) and no
    // extension filter.
    m_service.search(trimmed);
    refresh();
}

void SearchView::clearSearch()
{
    // A running search is not stopped: when it finishes its results reach the model, but with no
    // searched query the page stays on Empty.
    m_field->clear();
    m_lastSearchedQuery.clear();
    m_service.clearResults();
    refresh();
}

void SearchView::searchOrCancel()
{
    // Cancelling keeps whatever the terminated find had printed, as the service publishes it.
    if (m_service.isSearching())
        m_service.cancel();
    else
        performSearch();
}

void SearchView::applySuggestion(const QString &label)
{
    m_field->setText(label);
    performSearch();
}

void SearchView::selectResult(const SearchResult &result)
{
    m_selectedResult = result;
    // The model tints the row by id, so the tint follows the item when results change.
    m_model->setSelectedId(result.id);
}

void SearchView::openResult(const SearchResult &result)
{
    // A folder opens in the file manager, a file in its default application; both are the desktop's call.
    FileViewer::instance().openWithDefaultApp(result.path);
}

void SearchView::quickOpenResult(const SearchResult &result)
{
    FileViewer::instance().openWithDefaultApp(result.path);
}

void SearchView::revealResult(const SearchResult &result)
{
    // Reveals the single path, selected in the file manager.
    FileViewer::instance().revealAndSelect({result.path});
}

void SearchView::copyResultPath(const SearchResult &result)
{
    ClipboardText::copy(result.path);
}

void SearchView::openResultInTerminal(const SearchResult &result)
{
    FileSystemService::shared().openInTerminal(result.path);
}

void SearchView::moveResultToTrash(const SearchResult &result)
{
    // Refused is set only when the start failed and the run gave a reason; a false return because
    // a search runs, a move is in flight or the id is null shows no refusal line.
    m_trashRefused = !m_service.moveToTrash(result) && !m_service.trashRun().refusal().isEmpty();
    refresh();
}

SearchView::TrashState SearchView::trashState(const SearchResult &result) const
{
    // A newer search lists the item on its way under an id of its own.
    if (const std::optional<SearchResult> &moving = m_service.trashingResult())
        return moving->id == result.id || moving->path == result.path ? TrashState::MovingThis
                                                                      : TrashState::WaitForMove;
    // A move in flight outranks a running search: while one moves, a search's state is never
    // shown.
    return m_service.isSearching() ? TrashState::WaitForSearch : TrashState::Ready;
}

QString SearchView::trashMenuLabel(TrashState state)
{
    switch (state) {
    case TrashState::Ready:
        // Ready falls through to the plain label after the switch.
        break;
    case TrashState::WaitForSearch:
        return QStringLiteral("Move to Trash (wait for search)");
    case TrashState::WaitForMove:
        return QStringLiteral("Move to Trash (wait for move)");
    case TrashState::MovingThis:
        return QStringLiteral("Moving to Trash\u2026");
    }
    return QStringLiteral("Move to Trash");
}

QString SearchView::trashNoteText() const
{
    const std::optional<SearchResult> &moving = m_service.trashingResult();
    if (!moving) {
        // A refused move says which run holds its folder, while that run goes on; a failed one why it failed.
        const QString refused =
            m_trashRefused ? m_service.trashRun().refusalLine(QStringLiteral("move to the Trash")) : QString();
        // An empty refusal line, as when the run it named has ended, falls back to the last
        // failure, if any.
        if (!refused.isEmpty())
            return refused;
        return m_service.trashFailure().value_or(QString());
    }
    return QStringLiteral("Moving \u201c%1\u201d to the Trash\u2026").arg(moving->name);
}

QMenu *SearchView::resultContextMenu(const SearchResult &result, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QString fileManager = PlatformText::fileManagerName();
    // A folder's Open names the file manager it opens in; a file just says Open.
    menu->addAction(result.isDirectory ? QStringLiteral("Open in ") + fileManager : QStringLiteral("Open"), this,
                    [this, result] { openResult(result); });
    menu->addAction(QStringLiteral("Reveal in ") + fileManager, this, [this, result] { revealResult(result); });
    menu->addAction(QStringLiteral("Copy Path"), this, [this, result] { copyResultPath(result); });
    // Only folders offer a terminal, behind a separator of their own.
    if (result.isDirectory) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Open in Terminal"), this, [this, result] { openResultInTerminal(result); });
    }
    menu->addSeparator();
    const TrashState state = trashState(result);
    QAction *trash = menu->addAction(trashMenuLabel(state), this, [this, result] { moveResultToTrash(result); });
    // Every state but Ready shows its reason in the label and leaves the item disabled.
    trash->setEnabled(state == TrashState::Ready);
    return menu;
}

void SearchView::showContextMenu(int row, const QPoint &globalPos)
{
    const SearchResult result = m_model->resultAt(row);
    // A null id means the row had no result, so no menu opens.
    if (result.id.isNull())
        return;
    QMenu *menu = resultContextMenu(result, this);
    // popup() returns at once; the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

QString SearchView::relativeDateString(const QDateTime &date, const QDateTime &now)
{
    // Example: 3 days gives "3d ago", 20 days "2w ago" (20 / 7 = 2), 29 days "4w ago", and 30 days
    // falls to the locale's short date.
    const qint64 days = FileItemTexts::wholeDaysElapsed(date, now);
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days <= 6)
        return QString::number(days) + QStringLiteral("d ago");
    if (days <= 29)
        return QString::number(days / 7) + QStringLiteral("w ago");
    return DisplayLocale::current().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

void SearchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // At once, in the turn that shows the page: the first key typed after Ctrl+K lands in the field.
    if (!event->spontaneous())
        m_field->setFocus(Qt::OtherFocusReason);
}

bool SearchView::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport narrows when the scroll bar appears; the titles follow the rows.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        syncHeaderInset();
    // Only a plain Down, only on the results page and only when rows are shown; otherwise the
    // field handles the key.
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier && content() == Content::Results
        && m_model->rowCount() > 0) {
        m_list->setFocus(Qt::TabFocusReason);
        // The same key is replayed into the list so it moves its current row as though pressed
        // there.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(m_list, &down);
        // Consumed, so the field never sees the Down as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchView::syncHeaderInset()
{
    // The difference is what the scroll bar and frame take; a list 600 wide with a viewport of 585
    // gives an inset of 15.
    m_resultsHeader->setTrailingInset(m_list->width() - m_list->viewport()->width());
}

void SearchView::refresh()
{
    // The rows may go while the keyboard is on them: it stays in the page rather than going on past it.
    QWidget *before = window()->focusWidget();
    // Whether focus was inside this page before the stacks change; only then is it pulled back to
    // the field at the end.
    const bool inPage = before && isAncestorOf(before);
    const bool searching = m_service.isSearching();
    m_trashNote->setText(trashNoteText());
    // Muted while a move is in progress, red for a refusal or failure line.
    m_trashNote->setColor(m_service.trashingResult() ? Theme::textMuted() : Theme::red());
    m_trashNote->setVisible(!m_trashNote->text().isEmpty());
    // A move that went is said once, where the user is; the row it leaves shows it to the eye.
    const std::optional<QString> &moved = m_service.trashMovedLine();
    // std::exchange marks the line said, so the same line is spoken once; when the service has no
    // line the flag resets for the next move.
    if (moved && !std::exchange(m_moveSaid, true))
        Announcement::say(this, *moved);
    else if (!moved)
        m_moveSaid = false;
    // What a move did, or why it did not, takes the place of its progress and is heard; the progress of the next
    // move is not.
    Announcement::announceChange(m_trashNote, m_service.trashingResult() ? QString() : m_trashNote->text());
    // The text first: a line coming to show is spoken with what it says as it shows.
    m_countLabel->setText(QString::number(m_model->rowCount()) + QStringLiteral(" results"));
    // Shown whenever the service has hits, though it counts the filtered rows, so a kind that
    // excludes them all shows "0 results".
    m_countLabel->setVisible(!m_service.results().isEmpty());
    // A search's count is heard when it comes, and again when it changes.
    Announcement::announceChange(m_countLabel,
                                 searching || m_countLabel->isHidden() ? QString() : m_countLabel->text());
    m_statusSlot->setCurrentIndex(searching ? 1 : 0);
    m_clearButton->setVisible(!m_field->text().isEmpty());
    m_searchButton->setSearching(searching);

    // The raw searched query is shown here, while the no-results line passes it through
    // DisplayName.
    m_searchingLabel->setText(QStringLiteral("Searching for “") + m_lastSearchedQuery + QStringLiteral("”…"));
    // With no control on the page shown, the keyboard goes back to the search field.
    switch (content()) {
    case Content::Searching:
        PageFocus::showStackPage(m_content, 0, m_field);
        break;
    case Content::Empty:
        PageFocus::showStackPage(m_content, 1, m_field);
        break;
    case Content::Results:
        PageFocus::showStackPage(m_content, 2, m_field);
        break;
    }

    const bool empty = m_model->rowCount() == 0;
    // Set on every refresh, even while another content page is shown, so the results page is right
    // when it appears.
    PageFocus::showStackPage(m_resultsBody, empty ? 1 : 0, m_field);
    m_noResultsLabel->setText(QStringLiteral("No results for “") + DisplayName::of(m_lastSearchedQuery)
                              + QStringLiteral("”"));
    // The hint only makes sense when a kind other than "all" narrows the rows.
    m_noResultsHint->setVisible(m_selectedType != u"all");
    m_noResultsHint->setText(QStringLiteral("Try removing the '") + m_selectedType + QStringLiteral("' filter"));
    // Kept in step here too, since the shown pages may have just changed the list's size.
    syncHeaderInset();
    // A stack that changes its page gives the keyboard to the new page itself when nothing there takes it.
    if (inPage && !PageFocus::isOnControl(this))
        m_field->setFocus(Qt::OtherFocusReason);
}

#include "moc_SearchView.cpp"
