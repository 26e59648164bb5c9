#include "AppManagerDetailArea.h"

#include "apps/AppDetailPane.h"
#include "apps/AppManagerController.h"
#include "apps/AppManagerWidgets.h"
#include "apps/BulkSelectionPanel.h"
#include "apps/GhostDetailPane.h"
#include "foundation/Labels.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

AppManagerDetailArea::AppManagerDetailArea(AppManagerController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setMinimumWidth(360);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *edge = new QFrame(this);
    edge->setFixedWidth(1);
    Labels::fillBackground(edge, Theme::border());
    row->addWidget(edge);
}

void AppManagerDetailArea::refresh()
{
    AppService &service = m_controller.service();
    QWidget *content = nullptr;
    Detail detail = Detail::Placeholder;
    QString key;
    bool scrolls = true;
    if (m_controller.activeTab() == AppManagerController::Tab::Installed) {
        QList<RealInstalledApp> checked;
        for (const RealInstalledApp &app : service.apps()) {
            if (app.selected)
                checked.append(app);
        }
        if (checked.size() >= 2) {
            detail = Detail::BulkPanel;
            key = QStringLiteral("bulk");
            content = new BulkSelectionPanel(checked, m_controller, this);
            scrolls = false;
        } else if (const std::optional<RealInstalledApp> app = m_controller.selectedApp()) {
            detail = Detail::AppPane;
            key = app->id.toString();
            content = new AppDetailPane(*app, m_controller, this);
        } else {
            content = AppManagerWidgets::placeholder(
                QStringLiteral("app.badge.checkmark"), QStringLiteral("Select an app"),
                QStringLiteral("Click on an app to see details and uninstall options"), this);
            scrolls = false;
        }
    } else {
        const std::optional<GhostApp> shown = m_controller.selectedGhost();
        const std::optional<GhostApp> current = shown ? service.ghost(shown->id) : std::nullopt;
        if (current) {
            detail = Detail::GhostPane;
            key = current->id.toString();
            content = new GhostDetailPane(*current, m_controller, this);
        } else {
            content =
                AppManagerWidgets::placeholder(QStringLiteral("ghost"), QStringLiteral("Select a ghost app"),
                                               QStringLiteral("Click on a ghost app to see its leftover files"), this);
            scrolls = false;
        }
    }

    int scroll = 0;
    if (auto *old = qobject_cast<QScrollArea *>(m_detailWidget.data()); old && key == m_detailKey && !key.isEmpty())
        scroll = old->verticalScrollBar()->value();
    // A pane rebuilt for the same record keeps the keyboard where it was: a tick by Space stays on its box.
    std::optional<FocusPlace> focus;
    if (m_detailWidget && key == m_detailKey && !key.isEmpty())
        focus = focusPlace(m_detailWidget);
    const QPointer<QWidget> old = m_detailWidget;
    QWidget *shown = content;
    if (scrolls) {
        auto *area = new QScrollArea(this);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // No Tab stop of its own: Tab reaches the pane's controls, and the area scrolls each into view.
        area->setFocusPolicy(Qt::NoFocus);
        ScrollBarStyle::apply(area);
        Labels::fillBackground(area->viewport(), Theme::background());
        Labels::fillBackground(content, Theme::background());
        area->setWidget(content);
        shown = area;
    }
    layout()->addWidget(shown);
    if (auto *area = qobject_cast<QScrollArea *>(shown)) {
        area->widget()->adjustSize();
        area->verticalScrollBar()->setValue(scroll);
    }
    m_detailWidget = shown;
    m_detail = detail;
    m_detailKey = key;
    // The keyboard goes from the old pane straight to its place in the new one, never on through the window's
    // other controls; with no place for it there, the page gives it one.
    shown->show();
    if (focus)
        restoreFocus(shown, *focus);
    if (old) {
        QWidget *focused = window()->focusWidget();
        // Not held by the area itself, a filler a screen reader would hear without a name: the page places it.
        if (focused && old->isAncestorOf(focused))
            Q_EMIT keyboardLeft();
        // The old pane may hold the button whose click led here: it goes once that click has returned.
        old->hide();
        old->deleteLater();
    }
}

std::optional<AppManagerDetailArea::FocusPlace> AppManagerDetailArea::focusPlace(QWidget *pane)
{
    // The window's own focus, also while a sheet or an alert over it is active: the pane built anew holds it when
    // the window is active again.
    QWidget *focus = pane->window()->focusWidget();
    if (!focus || !pane->isAncestorOf(focus))
        return std::nullopt;
    return FocusPlace{focus->accessibleName(), int(tabStopsOf(pane).indexOf(focus))};
}

void AppManagerDetailArea::restoreFocus(QWidget *pane, const FocusPlace &place)
{
    const QList<QWidget *> stops = tabStopsOf(pane);
    QWidget *target = nullptr;
    for (QWidget *stop : stops) {
        if (!place.name.isEmpty() && stop->accessibleName() == place.name)
            target = stop;
    }
    // A toggle renamed by its own press ("Select All" to "Select None") is found at its place.
    if (!target && place.index >= 0 && place.index < stops.size())
        target = stops.at(place.index);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

QList<QWidget *> AppManagerDetailArea::tabStopsOf(QWidget *pane)
{
    QList<QWidget *> stops;
    for (QWidget *widget : pane->findChildren<QWidget *>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(pane))
            stops.append(widget);
    }
    return stops;
}

#include "moc_AppManagerDetailArea.cpp"
