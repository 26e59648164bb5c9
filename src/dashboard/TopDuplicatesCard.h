#pragma once

// The Dashboard's top-duplicates card: the four groups that free the most space, the scan's progress while
// the Duplicate Finder runs, or "No duplicates found" with Scan Again. Follows DuplicateService. GUI thread.

#include "dashboard/DashboardCard.h"
#include "duplicates/DuplicateFileGroup.h"

#include <QList>

class DuplicateRow;
class DuplicateService;
class ElidedLabel;
class PillButton;
class QLabel;
class QMenu;
class QProgressBar;
class QVBoxLayout;

class TopDuplicatesCard : public DashboardCard
{
    Q_OBJECT

public:
    static constexpr qsizetype TopDuplicateLimit = 4;

    // The service must outlive the card.
    explicit TopDuplicatesCard(DuplicateService &duplicates, QWidget *parent = nullptr);

    // The groups with a copy to spare in the scan folders, largest recoverable bytes first, equal ones in their given
    // order; at most four.
    static QList<DuplicateFileGroup> topDuplicateGroups(const QList<DuplicateFileGroup> &groups);
    // "99%" for 0.999: the whole part.
    static QString percentText(double progress);

    QMenu *duplicateMenu(const DuplicateFileGroup &group, QWidget *parent = nullptr);
    void scanAgain();
    QList<DuplicateRow *> duplicateRows() const;
    // The page is about to start the scan: the card shows it as running already.
    void setStarting(bool starting);

Q_SIGNALS:
    void pageRequested(const QString &pageKey);

private:
    void refresh();
    void refreshProgress();
    void rebuildRows();

    DuplicateService &m_duplicates;
    QList<DuplicateFileGroup> m_topGroups;
    bool m_starting = false;

    QWidget *m_progress = nullptr;
    QLabel *m_headerPercent = nullptr;
    PillButton *m_reviewAll = nullptr;
    QWidget *m_scanning = nullptr;
    QLabel *m_scanningPercent = nullptr;
    QProgressBar *m_bar = nullptr;
    ElidedLabel *m_path = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_column = nullptr;
    QList<QWidget *> m_parts;
};
