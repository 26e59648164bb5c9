/*
 * Builds a header and a row of tiles, one for each entry of QuickAction::defaultList(), each with
 * an equal stretch. A click turns the action's name into a page key and emits pageRequested.
 */
#include "QuickActionsCard.h"

#include "dashboard/DashboardWidgets.h"
#include "dashboard/QuickActionTile.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QuickActionsCard::QuickActionsCard(QWidget *parent)
    : DashboardCard(16, 12, parent)
    , m_quickActions(QuickAction::defaultList())
{
    setObjectName(QStringLiteral("quickActionsCard"));
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    DashboardWidgets::addSectionHeader(header, QStringLiteral("bolt.fill"), QStringLiteral("QUICK ACTIONS"), this);
    header->addStretch(1);
    column()->addLayout(header);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    for (const QuickAction &action : std::as_const(m_quickActions)) {
        auto *tile = new QuickActionTile(action, this);
        // The action is captured by value, so each tile's click carries its own copy.
        connect(tile, &QuickActionTile::clicked, this, [this, action] { performQuickAction(action); });
        tiles->addWidget(tile, 1);
    }
    column()->addLayout(tiles);
}

void QuickActionsCard::performQuickAction(const QuickAction &action)
{
    const QString page = QuickAction::pageKey(action.name);
    // A name with no page key emits nothing, so such a tile does nothing when clicked.
    if (!page.isEmpty())
        Q_EMIT pageRequested(page);
}

#include "moc_QuickActionsCard.cpp"
