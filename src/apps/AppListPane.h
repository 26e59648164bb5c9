#pragma once

// One App Manager tab's list area: a scan in progress, an empty state, or the selection bar (Select All
// and the tab's own commands) over the rows. Refilling the rows keeps the current row (or its place, once its record
// is gone) and the scroll, without a word to screen readers.
// The installed and ghost panes add their commands and what a tick or a press does. GUI thread.

#include "apps/AppManagerListModel.h"

#include <QColor>
#include <QStackedWidget>

#include <functional>

class AppManagerController;
class AppManagerListView;
class PillButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class AppListPane : public QStackedWidget
{
    Q_OBJECT

public:
    AppManagerListView *list() const { return m_list; }

protected:
    struct EmptyState
    {
        QString objectName;
        QString symbol;
        QColor color;
        QString title;
        QString subtitle;
    };

    AppListPane(AppManagerListModel::Kind kind, const QString &scanningText, const EmptyState &empty,
                AppManagerController &controller, QWidget *parent);

    // The selection bar after Select All and its stretch, where a pane adds its commands.
    QHBoxLayout *bar() const { return m_bar; }
    // Puts widget between the bar and the rows; before addList().
    void addAboveRows(QWidget *widget);
    // Puts the rows under the bar; called once the bar is complete, so Tab meets its commands first.
    void addList();
    // Select All, or Select None once every record is ticked.
    void setAllSelected(bool all);
    // The empty state's own subtitle, or, while warning is not empty, warning under a warning sign: a list that is
    // empty because a place could not be read must not read as all clear.
    void setEmptyWarning(const QString &warning);
    // Refills the rows through fill, marks the shown record, then shows the scan, the empty state or the rows.
    void showRows(const std::function<void(AppManagerListModel &)> &fill, const QUuid &shownId, bool scanning,
                  bool empty);

    AppManagerController &controller() const { return m_controller; }
    PillButton *selectAllButton() const { return m_selectAll; }

private:
    AppManagerController &m_controller;
    AppManagerListModel::Kind m_kind;
    QString m_emptySubtitle;
    QLabel *m_emptySymbol = nullptr;
    QLabel *m_warningSymbol = nullptr;
    QLabel *m_emptyDetail = nullptr;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
    PillButton *m_selectAll = nullptr;
    QHBoxLayout *m_bar = nullptr;
    AppManagerListModel *m_rows = nullptr;
    AppManagerListView *m_list = nullptr;
};
