#pragma once

// The bar over the Organizer's results: title ("Preview" or "Results"), the selection summary (heard as each preview
// comes), the moved count after a run, then, at the trailing edge and with a preview, Refresh, Collapse all /
// Expand all and the sort choice. When the bar is narrow the controls give way first (the "Sort:"
// caption goes, then Refresh and Collapse show their symbols alone) so the summary stays whole; only
// below that is the summary shortened (its full text is its tooltip). Reads and writes the page's
// model. GUI thread.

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
    QLabel *sortCaption() const { return m_sortCaption; }
    // 0: everything in full; 1: without the "Sort:" caption; 2: Refresh and Collapse as symbols too.
    int compactness() const { return m_compactness; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString collapseSymbol() const;
    void applyCompactness(int level);
    // Picks the least compact level at which the summary shows whole, and the summary's width; force
    // applies the level even when it is the one shown (the texts changed).
    void fitToWidth(bool force = false);

    FileOrganizerModel *m_page;
    QLabel *m_title;
    ElidedLabel *m_summary;
    QWidget *m_runResult;
    QLabel *m_moved;
    PillButton *m_refresh;
    PillButton *m_collapseAll;
    QWidget *m_sortControl;
    QLabel *m_sortCaption;
    PillButton *m_sortName;
    PillButton *m_sortSize;
    int m_compactness = 0;
};
