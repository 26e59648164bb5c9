#pragma once

// The Activity History sheet: the recorded actions, newest first, filtered by kind, each row opening
// onto its detail and paths; reveals the history file and clears the history after a confirmation.
// Reads the store only, apart from Clear. GUI thread; a fixed 720 × 540 window-modal dialog.

#include "foundation/HistoryEntry.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <optional>

class HistoryRow;
class HistoryService;
class PillButton;
class QLabel;
class QMessageBox;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class HistoryView : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize SheetSize{720, 540};
    // Rows are made as the list scrolls towards them, this many at a time.
    static constexpr int RowBatch = 40;

    explicit HistoryView(HistoryService &history, QWidget *parent = nullptr);

    static QString kindTitle(HistoryEntry::Kind kind);

    std::optional<HistoryEntry::Kind> filter() const { return m_filter; }
    void setFilter(std::optional<HistoryEntry::Kind> kind);
    QList<HistoryEntry> filteredEntries() const;

    void revealHistoryFile();
    // Opens the "Clear all history?" alert; its Clear button empties the history.
    void confirmClear();
    QMessageBox *clearConfirmation() const;

    // For tests and the screenshot tool.
    QString counterText() const;
    PillButton *revealButton() const { return m_reveal; }
    PillButton *clearButton() const { return m_clear; }
    PillButton *chip(std::optional<HistoryEntry::Kind> kind) const;
    // The rows made so far, in list order.
    QList<HistoryRow *> rows() const;
    bool isEmptyStateShown() const;
    QString emptyStateText() const;

private:
    QWidget *buildFilterBar();
    QWidget *buildEmptyState();
    void rebuild();
    void refreshHeader();
    void addRows(int count);
    void addRowsWhenNearEnd();

    HistoryService &m_history;
    std::optional<HistoryEntry::Kind> m_filter;
    QList<HistoryEntry> m_listed;
    QSet<QUuid> m_expanded;

    PillButton *m_reveal = nullptr;
    PillButton *m_clear = nullptr;
    QList<QPair<std::optional<HistoryEntry::Kind>, PillButton *>> m_chips;
    QLabel *m_counter = nullptr;
    QStackedWidget *m_area = nullptr;
    QLabel *m_emptyText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<HistoryRow *> m_rows;
    QPointer<QMessageBox> m_confirm;
};
