/*
 * Drives the Ghost Files list pane. The constructor adds a removing note, the Remove pill and the
 * unreadable-places line to the bar, and routes select-all, remove, row ticks and row display to
 * the service or controller. refresh reads every ghost from the service to set the bar, then gives
 * the filtered rows to the list model. So the bar reflects all ghosts, while the list shows only
 * the rows passed in.
 */
#include "GhostListPane.h"

#include "apps/AppManagerController.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerWidgets.h"
#include "apps/SaturatingSum.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

// True for an empty list, so with no ghosts the pane reports everything as selected.
bool allSelected(const QList<GhostApp> &ghosts)
{
    return std::all_of(ghosts.cbegin(), ghosts.cend(), [](const auto &ghost) { return ghost.selected; });
}

// How many ticked groups have something to remove and the bytes those groups hold.
std::pair<qint64, qint64> removableGhostCount(const QList<GhostApp> &removable)
{
    // Adds each group's totalSize, which counts every file of the group, ticked or not. Count is
    // just the number of groups passed.
    qint64 bytes = 0;
    for (const GhostApp &ghost : removable)
        bytes = saturatingAdd(bytes, ghost.totalSize());
    return {removable.size(), bytes};
}

} // namespace

GhostListPane::GhostListPane(AppManagerController &controller, QWidget *parent)
    : AppListPane(AppManagerListModel::Kind::Ghosts, QStringLiteral("Scanning for ghost files..."),
                  {QStringLiteral("ghostsEmpty"), QStringLiteral("checkmark.circle.fill"), Theme::green(),
                   QStringLiteral("No ghost files found"),
                   QStringLiteral("Your system is clean of leftover app files.")},
                  controller, parent)
{
    // Passes whether every ghost the service holds is ticked, not only the rows shown. With no
    // ghosts it passes true.
    connect(selectAllButton(), &QAbstractButton::clicked, this, [this] {
        AppService &service = this->controller().service();
        service.toggleAllGhosts(allSelected(service.ghosts()));
    });
    // Parented to the bar's parent widget so that it lives beside the bar's other controls.
    m_removingText =
        Labels::text(QStringLiteral("Removing..."), Theme::font(11), Theme::textFaint(), bar()->parentWidget());
    bar()->addWidget(m_removingText);
    m_removeGhosts = AppManagerWidgets::pill(QString(), QStringLiteral("trash"), 10, Theme::red(), Qt::transparent,
                                             bar()->parentWidget());
    m_removeGhosts->setObjectName(QStringLiteral("removeGhosts"));
    connect(m_removeGhosts, &QAbstractButton::clicked, this, [this] {
        // Count and bytes are worked out again at the click, from the service, rather than taken
        // from the label the last refresh wrote.
        const auto [count, bytes] = removableGhostCount(this->controller().service().removableGhosts());
        this->controller().requestGhostRemoval(count, bytes);
    });
    bar()->addWidget(m_removeGhosts);
    // Inset as the bar's content.
    m_unreadable = AppManagerWidgets::unreadableLine(this, QMargins(16, 8, 16, 8));
    addAboveRows(m_unreadable);

    addList();
    connect(list(), &AppManagerListView::toggleRequested, this,
            [this](const QUuid &id) { this->controller().service().toggleGhostSelection(id); });
    connect(list(), &AppManagerListView::showRequested, &controller, &AppManagerController::selectGhost);
}

void GhostListPane::refresh(const QList<GhostApp> &rows)
{
    AppManagerController &controller = this->controller();
    AppService &service = controller.service();
    // The unfiltered ghosts feed the select-all state, while rows feeds the list.
    const QList<GhostApp> ghosts = service.ghosts();
    setAllSelected(allSelected(ghosts));
    const auto [count, bytes] = removableGhostCount(service.removableGhosts());
    // While a removal runs the bar says so; Remove waits for its end.
    m_removingText->setVisible(controller.isBusy());
    // Hidden when no ticked group has something to remove. The text is still updated, so it is
    // current when the pill reappears.
    m_removeGhosts->setVisible(count > 0);
    m_removeGhosts->setText(QStringLiteral("Remove %1 (%2)").arg(count).arg(formatBytes(bytes)));
    m_removeGhosts->setParts({{QStringLiteral("trash"), 10, 0}, {}});
    // Keeps the accessible name equal to the visible "Remove N (size)" text.
    m_removeGhosts->setAccessibleName(m_removeGhosts->text());
    m_removeGhosts->setEnabled(!controller.isBusy());
    m_removeGhosts->updateGeometry();
    // Read once and handed with the home path to the line, its help text and the empty-list
    // warning, so all three describe the same places.
    const QList<AppCatalog::UnreadablePlace> places = service.ghostsUnreadablePlaces();
    AppManagerWidgets::setUnreadableLine(m_unreadable,
                                         AppManagerController::ghostsUnreadableLine(places, service.homePath()),
                                         AppManagerController::unreadableHelp(places, service.homePath()));
    setEmptyWarning(AppManagerController::ghostsUncheckedLine(places, service.homePath()));

    // With no selected ghost a null id is passed. The scanning flag and whether the filtered rows
    // are empty go along to showRows.
    const std::optional<GhostApp> shown = controller.selectedGhost();
    showRows([&rows](AppManagerListModel &model) { model.setGhosts(rows); }, shown ? shown->id : QUuid(),
             service.isScanningGhosts(), rows.isEmpty());
}

#include "moc_GhostListPane.cpp"
