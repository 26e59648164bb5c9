/*
 * A QListView whose rows hold clickable regions that a subclass supplies through regions() and
 * pressRegion(). It shows each region's tool tip, and gives screen readers a List of ListItems
 * whose children are Buttons, one per region. Row and region interfaces are registered on first
 * request and cached by row (and region) number; each one looks its index up afresh on every call,
 * so a node whose row is gone reports itself invalid. The caches are dropped on model reset and on
 * every insert or removal, since row numbers would then name other items. dataChanged compares
 * what a known row says against what it said before and raises accessibility events only for real
 * changes.
 */
#include "RegionListView.h"

#include "foundation/ListKeys.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWindow>

#include <optional>

namespace {

QWindow *windowOf(const QWidget *widget)
{
    // Null when there is no widget or its window has no native window yet.
    const QWidget *top = widget ? widget->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

// One region of a row: a button with the region's name.
class RegionAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RegionAccessible(RegionListView *view, int row, int region)
        : m_view(view)
        , m_row(row)
        , m_region(region)
    {
    }

    // Valid only while the row exists and still has this many regions.
    bool isValid() const override { return current().has_value(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return windowOf(m_view); }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        // Goes through the view's cache, so the same row interface the list hands out comes back.
        return m_view ? QAccessible::accessibleInterface(m_view->accessibleRowId(m_row)) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const std::optional<RegionListView::Region> region = current();
        if (!region)
            return {};
        if (t == QAccessible::Name)
            return region->name;
        if (t == QAccessible::Description && region->toolTip != region->name)
            return region->toolTip;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const std::optional<RegionListView::Region> region = current();
        if (!region)
            return {};
        // Region rects are in viewport coordinates; the accessibility API wants screen
        // coordinates.
        return QRect(m_view->viewport()->mapToGlobal(region->rect.topLeft()), region->rect.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // A region that no longer exists reports itself invisible.
        state.invisible = !isValid();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; every other kind gets null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        // A press on a region that has gone is ignored; otherwise the subclass gets the row's
        // current index.
        if (action == pressAction() && isValid())
            m_view->pressRegion(m_view->model()->index(m_row, 0, m_view->rootIndex()), m_region);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    std::optional<RegionListView::Region> current() const
    {
        // Recomputed on every call, so an out-of-range row gives an invalid index and thus no
        // region.
        if (!m_view || !m_view->model())
            return std::nullopt;
        const QModelIndex index = m_view->model()->index(m_row, 0, m_view->rootIndex());
        const QList<RegionListView::Region> regions =
            index.isValid() ? m_view->regions(index) : QList<RegionListView::Region>();
        if (m_region < 0 || m_region >= regions.size())
            return std::nullopt;
        return regions.at(m_region);
    }

    QPointer<RegionListView> m_view;
    int m_row;
    int m_region;
};

// One row: a list item named by the model's accessible text, holding its regions.
class RowAccessible : public QAccessibleInterface
{
public:
    RowAccessible(RegionListView *view, int row)
        : m_view(view)
        , m_row(row)
    {
    }

    bool isValid() const override { return index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return windowOf(m_view); }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return nullptr;
        // childAt gets screen coordinates; regionAt wants viewport ones.
        const int region = m_view->regionAt(at, m_view->viewport()->mapFromGlobal(QPoint(x, y)));
        return region >= 0 ? child(region) : nullptr;
    }
    // The list's own interface, which the installed factory creates.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int region) const override
    {
        if (region < 0 || region >= childCount())
            return nullptr;
        return QAccessible::accessibleInterface(m_view->accessibleRegionId(m_row, region));
    }
    int childCount() const override
    {
        const QModelIndex at = index();
        return at.isValid() ? int(m_view->regions(at).size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Pointer comparison holds because child returns the cached interface for each id.
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString name = at.data(Qt::AccessibleTextRole).toString();
            // Without accessible text, the row is named by its display text.
            return name.isEmpty() ? at.data(Qt::DisplayRole).toString() : name;
        }
        if (t == QAccessible::Description)
            return at.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        const QRect rect = m_view->visualRect(at);
        return QRect(m_view->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex at = index();
        if (!at.isValid()) {
            state.invisible = true;
            return state;
        }
        state.focusable = true;
        // Focused only while the view has focus and this row is current.
        state.focused = m_view->hasFocus() && m_view->currentIndex() == at;
        state.selectable = at.flags().testFlag(Qt::ItemIsSelectable);
        state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(at);
        const QVariant check = at.data(Qt::CheckStateRole);
        if (check.isValid()) {
            state.checkable = true;
            // A partially checked row counts as not checked.
            state.checked = check.toInt() == Qt::Checked;
        }
        // Off screen when the row's rectangle lies wholly outside the viewport.
        state.offscreen = !m_view->viewport()->rect().intersects(m_view->visualRect(at));
        return state;
    }

private:
    QModelIndex index() const
    {
        if (!m_view || !m_view->model())
            return {};
        return m_view->model()->index(m_row, 0, m_view->rootIndex());
    }

    QPointer<RegionListView> m_view;
    int m_row;
};

// The list: its rows are its children, in order, as the view's focus events count them.
class RegionListAccessible : public QAccessibleWidget
{
public:
    explicit RegionListAccessible(RegionListView *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    int childCount() const override
    {
        const RegionListView *view = list();
        // Counts only the rows under the view's root index.
        return view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
    }
    QAccessibleInterface *child(int row) const override
    {
        if (row < 0 || row >= childCount())
            return nullptr;
        return QAccessible::accessibleInterface(list()->accessibleRowId(row));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int row = 0; row < childCount(); ++row) {
            if (this->child(row) == child)
                return row;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        RegionListView *view = list();
        // Screen point to viewport, then to a row.
        const QModelIndex at = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        // No focus child while the view itself lacks focus.
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    RegionListView *list() const { return static_cast<RegionListView *>(widget()); }
};

QAccessibleInterface *regionListFactory(const QString &, QObject *object)
{
    // Other objects get null, leaving them to other factories.
    if (auto *view = qobject_cast<RegionListView *>(object))
        return new RegionListAccessible(view);
    return nullptr;
}

} // namespace

RegionListView::RegionListView(QWidget *parent)
    : QListView(parent)
{
    // The static's initialiser runs once per process, so the factory is installed on the first
    // view's construction only.
    static const bool installed = [] {
        QAccessible::installFactory(regionListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

RegionListView::~RegionListView()
{
    // The registered interfaces are deleted with the view.
    forgetAccessibleNodes();
}

QList<RegionListView::Region> RegionListView::regions(const QModelIndex &) const
{
    return {};
}

void RegionListView::pressRegion(const QModelIndex &, int)
{
}

int RegionListView::regionAt(const QModelIndex &index, const QPoint &point) const
{
    // The first region containing the point wins where regions overlap; -1 when none does.
    const QList<Region> all = regions(index);
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).rect.contains(point))
            return int(i);
    }
    return -1;
}

QAccessible::Id RegionListView::accessibleRowId(int row)
{
    // One id per row, so repeated requests give the same interface.
    const auto found = m_rowIds.constFind(row);
    if (found != m_rowIds.cend())
        return found.value();
    auto *accessible = new RowAccessible(this, row);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(accessible);
    m_rowIds.insert(row, id);
    // What the row says now becomes the baseline dataChanged compares against.
    m_rowSaid.insert(row, said(accessible));
    return id;
}

QAccessible::Id RegionListView::accessibleRegionId(int row, int region)
{
    const QPair<int, int> key(row, region);
    const auto found = m_regionIds.constFind(key);
    if (found != m_regionIds.cend())
        return found.value();
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(new RegionAccessible(this, row, region));
    m_regionIds.insert(key, id);
    return id;
}

void RegionListView::forgetAccessibleNodes()
{
    // Regions are deleted before the rows that are their parents.
    for (const QAccessible::Id id : std::as_const(m_regionIds))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : std::as_const(m_rowIds))
        QAccessible::deleteAccessibleInterface(id);
    m_regionIds.clear();
    m_rowIds.clear();
    m_rowSaid.clear();
}

RegionListView::Said RegionListView::said(QAccessibleInterface *row)
{
    // Any nonzero checked state counts as checked.
    return {row->text(QAccessible::Name), row->state().checked != 0};
}

void RegionListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    // Only rows a screen reader has met: it speaks what changed on the one it is on. A copy: what hears the events
    // may meet more rows meanwhile.
    const QHash<int, QAccessible::Id> rows = m_rowIds;
    for (auto known = rows.cbegin(); known != rows.cend(); ++known) {
        // Rows outside the changed range are skipped.
        if (known.key() < topLeft.row() || known.key() > bottomRight.row())
            continue;
        QAccessibleInterface *row = QAccessible::accessibleInterface(known.value());
        if (!row || !row->isValid())
            continue;
        const Said now = said(row);
        const Said before = m_rowSaid.value(known.key());
        m_rowSaid.insert(known.key(), now);
        // A change in another role that leaves the name alone raises no event.
        if (now.name != before.name) {
            QAccessibleEvent event(row, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (now.checked != before.checked) {
            QAccessible::State changed;
            // Only the checked flag is set, telling listeners which state changed.
            changed.checked = true;
            QAccessibleStateChangeEvent event(row, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

bool RegionListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        // Outside any region the view's normal tool tip handling applies.
        const int region = index.isValid() ? regionAt(index, help->pos()) : -1;
        if (region >= 0) {
            const Region part = regions(index).at(region);
            // An empty tip hides any tip shown; the region's rect makes the tip close when the
            // pointer leaves it.
            if (part.toolTip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), part.toolTip, viewport(), part.rect);
            // Consumed, so the item's own tool tip does not replace the region's.
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

void RegionListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    ListKeys::tellCurrentRowOnFocus(this);
}

void RegionListView::reset()
{
    // Dropped before the base reset so no cached row number outlives the old rows.
    forgetAccessibleNodes();
    QListView::reset();
}

void RegionListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // Inserted rows shift the numbers of every row after them.
    forgetAccessibleNodes();
    QListView::rowsInserted(parent, start, end);
}

void RegionListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // Dropped before removal, while the old rows still exist.
    forgetAccessibleNodes();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

#include "moc_RegionListView.cpp"
