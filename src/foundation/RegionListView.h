#pragma once

// A list whose painted rows hold small buttons of their own (a keep badge, a reveal button). The view
// names those regions: a pointer resting on one shows its help text, and screen readers find each as a
// button inside its row's item, pressed through the accessible press action as a click presses it.
// Elsewhere on a row the model's tooltip shows. A row whose name or check state changes (a mark toggled) tells
// screen readers so. GUI thread.

#include <QAccessible>
#include <QHash>
#include <QListView>

class RegionListView : public QListView
{
    Q_OBJECT

public:
    struct Region
    {
        QRect rect; // viewport coordinates
        QString name; // what a screen reader says
        QString toolTip; // empty: no help text
    };

    explicit RegionListView(QWidget *parent = nullptr);
    ~RegionListView() override;

    // The row's regions as it is drawn now.
    virtual QList<Region> regions(const QModelIndex &index) const;
    // What a click on region number region of the row does.
    virtual void pressRegion(const QModelIndex &index, int region);
    // The region under point (viewport coordinates), or -1.
    int regionAt(const QModelIndex &index, const QPoint &point) const;

    // The accessibility tree's nodes for a row and its regions, kept until the rows change.
    QAccessible::Id accessibleRowId(int row);
    QAccessible::Id accessibleRegionId(int row, int region);

protected:
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void reset() override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    void forgetAccessibleNodes();

    // What each row known to screen readers said last: its name and whether it was checked.
    struct Said
    {
        QString name;
        bool checked = false;
    };
    static Said said(QAccessibleInterface *row);

    QHash<int, QAccessible::Id> m_rowIds;
    QHash<int, Said> m_rowSaid;
    QHash<QPair<int, int>, QAccessible::Id> m_regionIds;
};
