#pragma once

// The bar over the Organizer's results: title ("Preview" or "Results"), the selection summary, the
// moved count after a run, and, with a preview, Refresh, Collapse all / Expand all and the sort
// choice. The summary gives way first when the bar is narrow (its full text is its tooltip).
// Reads and writes the page's model. GUI thread.

#include <QWidget>

class ElidedLabel;
class FileOrganizerModel;
class PillButton;
class QLabel;

class OrganizerResultsHeader : public QWidget
{
    Q_OBJECT

public:
    explicit OrganizerResultsHeader(FileOrganizerModel *page, QWidget *parent = nullptr);

    // Reads the model again.
    void refresh();

    QLabel *title() const { return m_title; }
    ElidedLabel *summary() const { return m_summary; }
    QWidget *runResult() const { return m_runResult; }
    QLabel *movedLabel() const { return m_moved; }
    PillButton *refreshButton() const { return m_refresh; }
    PillButton *collapseAllButton() const { return m_collapseAll; }
    PillButton *sortButton(int index) const { return index == 0 ? m_sortName : m_sortSize; }
    QWidget *sortControl() const { return m_sortControl; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FileOrganizerModel *m_page;
    QLabel *m_title;
    ElidedLabel *m_summary;
    QWidget *m_runResult;
    QLabel *m_moved;
    PillButton *m_refresh;
    PillButton *m_collapseAll;
    QWidget *m_sortControl;
    PillButton *m_sortName;
    PillButton *m_sortSize;
};
