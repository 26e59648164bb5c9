/*
 * Builds the App Manager's two-tab bar and makes screen readers see it as a page tab list. Each
 * tab is an AppManagerTab cell with its export pill; the Ghost Files cell also carries the ghost
 * count badge. The bar only reports choices through tabChosen and exportRequested. refresh() is
 * where the tabs become active, show their export button and update the badge, from the
 * controller's active tab and the service's ghosts.
 */
#include "AppManagerTabBar.h"

#include "apps/AppManagerTab.h"
#include "apps/AppManagerWidgets.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>

#include <utility>

namespace {

using Tab = AppManagerController::Tab;

// Index into the two-slot arrays: Installed is 0 and every other tab is 1.
constexpr int TabIndex(Tab tab)
{
    return tab == Tab::Installed ? 0 : 1;
}

// A tab as screen readers know tabs: a page tab, selected while it is the active one, chosen by a press.
class AppManagerTabAccessible : public QAccessibleWidget
{
public:
    explicit AppManagerTabAccessible(AppManagerTab *tab)
        : QAccessibleWidget(tab, QAccessible::PageTab)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Selected follows isActive rather than isChecked, so it changes only when the page calls
        // setActive.
        state.selected = tab()->isActive();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // click() runs the same pressed, toggled and clicked path as a mouse click, so the bar's
        // handlers decide whether a choice is emitted.
        if (name == pressAction())
            tab()->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    AppManagerTab *tab() const { return static_cast<AppManagerTab *>(widget()); }
};

// The bar: a tab list whose children are its two tabs.
class AppManagerTabListAccessible : public QAccessibleWidget
{
public:
    explicit AppManagerTabListAccessible(AppManagerTabBar *bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    {
    }

    // Fixed at two: the bar's export pills and badge are reached through the tabs, not through the
    // list.
    int childCount() const override { return 2; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index > 1)
            return nullptr;
        return QAccessible::queryAccessibleInterface(bar()->tabButton(index == 0 ? Tab::Installed : Tab::Ghosts));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int index = 0; index < 2; ++index) {
            // Compares interface pointers, so it relies on queryAccessibleInterface handing back
            // the same interface each time for the same tab.
            if (this->child(index) == child)
                return index;
        }
        return -1;
    }

private:
    AppManagerTabBar *bar() const { return static_cast<AppManagerTabBar *>(widget()); }
};

QAccessibleInterface *appManagerTabFactory(const QString &, QObject *object)
{
    if (auto *tab = qobject_cast<AppManagerTab *>(object))
        return new AppManagerTabAccessible(tab);
    if (auto *bar = qobject_cast<AppManagerTabBar *>(object))
        return new AppManagerTabListAccessible(bar);
    // Null lets Qt pick the usual interface for every other object.
    return nullptr;
}

} // namespace

AppManagerTabBar::AppManagerTabBar(AppManagerController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // A function-local static installs the factory once per process, however many bars are built,
    // and before the tabs below are created.
    static const bool accessible = [] {
        QAccessible::installFactory(appManagerTabFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    AppManagerWidgets::dividedBand(this, row);
    for (Tab tab : {Tab::Installed, Tab::Ghosts}) {
        const int index = TabIndex(tab);
        const bool installed = tab == Tab::Installed;
        auto *cell = new AppManagerTab(installed ? QStringLiteral("Installed") : QStringLiteral("Ghost Files"),
                                       installed ? QStringLiteral("app.fill") : QStringLiteral("ghost"), this);
        cell->setObjectName(installed ? QStringLiteral("installedTab") : QStringLiteral("ghostsTab"));
        // A click onto the other tab also toggles it: the toggle alone switches (clicks, keys and the
        // accessible toggle all arrive there), and a click counts only on the tab that was shown when it began.
        connect(cell, &QAbstractButton::toggled, this, [this, tab](bool on) {
            // Switching happens here: clicks, arrow keys and the accessible press all end in this
            // toggle. setActive checks a tab with its signals blocked, so a refresh never comes
            // back as a choice.
            if (on && m_controller.activeTab() != tab)
                Q_EMIT tabChosen(tab);
        });
        // A click on the other tab records false here, so its clicked handler does not emit a
        // second time after the toggle did.
        connect(cell, &QAbstractButton::pressed, this,
                [this, tab] { m_pressedOnShownTab = m_controller.activeTab() == tab; });
        connect(cell, &QAbstractButton::clicked, this, [this, tab] {
            // std::exchange clears the flag, so each press counts at most once.
            if (std::exchange(m_pressedOnShownTab, false) && m_controller.activeTab() == tab)
                Q_EMIT tabChosen(tab);
        });
        m_tabButtons[index] = cell;
        if (!installed) {
            m_ghostBadge = Labels::text(QString(), Theme::font(10, QFont::Bold), Qt::white, cell);
            m_ghostBadge->setObjectName(QStringLiteral("ghostBadge"));
            m_ghostBadge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 7px; padding: 0px 5px; min-height: 14px; }")
                                            .arg(Theme::orange().name()));
            // Clicks on the badge fall through to the tab underneath.
            m_ghostBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_ghostBadge->setForegroundRole(QPalette::WindowText);
            cell->row()->addWidget(m_ghostBadge);
        }
        m_exportButtons[index] = AppManagerWidgets::pill(
            QString(), QStringLiteral("square.and.arrow.up"), 10, Theme::teal(), Qt::transparent, cell,
            installed ? QStringLiteral("Export installed apps") : QStringLiteral("Export ghost files"));
        // Both pills send the same signal; the page picks the list to export by the active tab.
        connect(m_exportButtons[index], &QAbstractButton::clicked, this, &AppManagerTabBar::exportRequested);
        cell->row()->addWidget(m_exportButtons[index]);
        row->addWidget(cell, 1);
    }
}

AppManagerTab *AppManagerTabBar::tabButton(Tab tab) const
{
    return m_tabButtons[TabIndex(tab)];
}

void AppManagerTabBar::refresh()
{
    for (Tab each : {Tab::Installed, Tab::Ghosts}) {
        const int index = TabIndex(each);
        const bool active = each == m_controller.activeTab();
        m_tabButtons[index]->setActive(active);
        // Only the active tab shows its export button.
        m_exportButtons[index]->setVisible(active);
    }
    // Counts every ghost the service holds, not only those the search shows; at zero the badge is
    // hidden.
    const qsizetype ghosts = m_controller.service().ghosts().size();
    m_ghostBadge->setVisible(ghosts > 0);
    m_ghostBadge->setText(QString::number(ghosts));
}

#include "moc_AppManagerTabBar.cpp"
