#pragma once

// One preview group: a header of real widgets (collapse button, rule badge, short name, source line,
// destination button, Select All and Select None, the included count) over the group's file rows.
// A click on the header outside its buttons opens or closes the group. Reads and writes the page's
// model by rule id and file id. GUI thread.

#include "organizer/PreviewGroup.h"

#include <QWidget>

class ElidedLabel;
class FileOrganizerModel;
class OrganizerDestinationButton;
class OrganizerFileListModel;
class OrganizerFileListView;
class PillButton;
class QLabel;

class OrganizerGroupCard : public QWidget
{
    Q_OBJECT

public:
    OrganizerGroupCard(FileOrganizerModel *page, const PreviewGroup &group, QWidget *parent = nullptr);

    QUuid ruleId() const { return m_group.rule.id; }
    const PreviewGroup &group() const { return m_group; }

    // After exclusions, a collapse or a new sort in the page's model.
    void refreshInclusion();
    void refreshCollapsed();
    void refreshSort();

    QWidget *header() const { return m_header; }
    PillButton *collapseButton() const { return m_collapse; }
    PillButton *selectAllButton() const { return m_selectAll; }
    PillButton *selectNoneButton() const { return m_selectNone; }
    OrganizerDestinationButton *destinationButton() const { return m_destination; }
    OrganizerFileListView *fileList() const { return m_list; }
    OrganizerFileListModel *fileRows() const { return m_rows; }
    QString countText() const;
    QString sourceLineText() const;

Q_SIGNALS:
    void destinationRequested(const QUuid &ruleId);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FileOrganizerModel *m_page;
    PreviewGroup m_group;
    QWidget *m_header;
    PillButton *m_collapse;
    PillButton *m_selectAll;
    PillButton *m_selectNone;
    OrganizerDestinationButton *m_destination;
    QLabel *m_count;
    QLabel *m_fileCount;
    ElidedLabel *m_source;
    OrganizerFileListModel *m_rows;
    OrganizerFileListView *m_list;
};
