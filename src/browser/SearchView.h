#pragma once

// The Search page: a query field over the home folder, kind chips that narrow the results without a
// new search, and one of three contents below: the searching state, the empty state with suggestions,
// or the results table with its row actions. The field has the keys as soon as the page is shown;
// Down goes on into the results, which answer the list keys. Built afresh each time the page is
// shown; the shared SearchService keeps results and a move to the Trash in flight between visits, and
// the title row says which item that move takes. GUI thread.

#include "browser/SearchResult.h"

#include <QDateTime>
#include <QUuid>
#include <QWidget>

#include <optional>

class ActivitySpinner;
class ElidedLabel;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class SearchButton;
class SearchChip;
class SearchResultsHeader;
class SearchResultsListView;
class SearchResultsModel;
class SearchService;

class SearchView : public QWidget
{
    Q_OBJECT

public:
    enum class Content { Searching, Empty, Results };
    // What the row menu's Trash item offers: the move, or why it waits.
    enum class TrashState { Ready, WaitForSearch, WaitForMove, MovingThis };

    explicit SearchView(QWidget *parent = nullptr);

    QString query() const;
    void setQuery(const QString &text);
    QString lastSearchedQuery() const { return m_lastSearchedQuery; }
    QString selectedType() const { return m_selectedType; }
    // What a kind chip does: narrows the shown results, never searches.
    void setSelectedType(const QString &key);
    std::optional<SearchResult> selectedResult() const { return m_selectedResult; }
    QList<SearchResult> filteredResults() const;
    Content content() const;
    // Whether the results table shows its no-results message in place of rows.
    bool isShowingNoResults() const;

    // Return in the field, the Search button and the suggestion chips.
    void performSearch();
    void clearSearch();
    void searchOrCancel();
    void applySuggestion(const QString &label);

    void selectResult(const SearchResult &result);
    void openResult(const SearchResult &result);
    void quickOpenResult(const SearchResult &result);
    void revealResult(const SearchResult &result);
    void copyResultPath(const SearchResult &result);
    void openResultInTerminal(const SearchResult &result);
    // Moves the item to the Trash through the service; its row leaves the list only when the move succeeded.
    // Nothing while a search runs or a move is in flight.
    void moveResultToTrash(const SearchResult &result);

    // The row's context menu, built for one result; the caller owns it.
    QMenu *resultContextMenu(const SearchResult &result, QWidget *parent = nullptr);
    TrashState trashState(const SearchResult &result) const;
    static QString trashMenuLabel(TrashState state);
    // "Moving “name” to the Trash…" while a move is in flight, else empty.
    QString trashNoteText() const;
    // "Today", "Yesterday", "3d ago", "2w ago", then the short date from 30 whole days on.
    static QString relativeDateString(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime());

    // The suggestion chips' labels and symbols, in order.
    struct Suggestion
    {
        QString label;
        QString symbol;
    };
    static const QList<Suggestion> &suggestions();

Q_SIGNALS:
    // A move to the Trash of this result has finished.
    void trashFinished(const QUuid &id, bool moved);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildKindChips();
    QWidget *buildSearchingState();
    QWidget *buildEmptyState();
    QWidget *buildResultsTable();
    void refresh();
    void showContextMenu(int row, const QPoint &globalPos);
    void syncHeaderInset();

    SearchService &m_service;
    SearchResultsModel *m_model;
    QString m_lastSearchedQuery;
    QString m_selectedType = QStringLiteral("all");
    std::optional<SearchResult> m_selectedResult;
    // The last move asked for was refused because another run changes its folder.
    // The last move that went was said.
    bool m_moveSaid = false;
    bool m_trashRefused = false;

    ElidedLabel *m_trashNote = nullptr;
    QLabel *m_countLabel = nullptr;
    QStackedWidget *m_statusSlot = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_clearButton = nullptr;
    SearchButton *m_searchButton = nullptr;
    QList<SearchChip *> m_kindChips;
    QStackedWidget *m_content = nullptr;
    QLabel *m_searchingLabel = nullptr;
    QStackedWidget *m_resultsBody = nullptr;
    SearchResultsHeader *m_resultsHeader = nullptr;
    SearchResultsListView *m_list = nullptr;
    QLabel *m_noResultsLabel = nullptr;
    QLabel *m_noResultsHint = nullptr;
};
