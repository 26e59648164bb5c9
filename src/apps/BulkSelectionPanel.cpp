/*
 * Builds the panel once, from the list of ticked apps it is given: the count, the total and the
 * rows are taken at construction and do not follow later changes to the selection. The buttons
 * only forward to the service or the controller: "Clear selection" unticks every app, a row's
 * trailing button unticks that one app, and the red button asks the controller for the bulk
 * uninstall. The list and the footnote show the same apps the totals were added from.
 */
#include "BulkSelectionPanel.h"

#include "apps/AppManagerController.h"
#include "apps/AppManagerListModel.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerRowDelegate.h"
#include "apps/AppManagerWidgets.h"
#include "apps/SaturatingSum.h"
#include "foundation/CardStyle.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

BulkSelectionPanel::BulkSelectionPanel(const QList<RealInstalledApp> &checked, AppManagerController &controller,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bulkSelectionPanel"));
    AppService &service = controller.service();
    qint64 total = 0;
    // Each app's size is added with saturatingAdd, so a total past the 64-bit maximum stays at
    // that maximum instead of wrapping.
    for (const RealInstalledApp &app : checked)
        total = saturatingAdd(total, app.totalSize());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(Labels::symbol(QStringLiteral("checkmark.circle.fill"), 18, Theme::blue(), this));
    QLabel *title = Labels::text(QStringLiteral("%1 apps selected").arg(checked.size()), Theme::font(18, QFont::Bold),
                                 Theme::textPrimary(), this);
    title->setObjectName(QStringLiteral("bulkTitle"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    QLabel *totalText = Labels::text(
        QStringLiteral("Total size: %1 (including associated files)").arg(formatBytes(total)), Theme::font(12),
        Theme::textMuted(), this);
    totalText->setWordWrap(true);
    texts->addWidget(totalText);
    header->addLayout(texts, 1);
    PillButton *clear = AppManagerWidgets::pill(QStringLiteral("Clear selection"), QStringLiteral("xmark.circle"), 11,
                                                Theme::textMuted(), Theme::hover(), this);
    clear->setFont(Theme::font(11, QFont::Medium));
    clear->setObjectName(QStringLiteral("clearSelection"));
    // toggleAllApps() sets every mark to the opposite of its argument, so passing true unticks all
    // apps.
    connect(clear, &QAbstractButton::clicked, &service, [&service] { service.toggleAllApps(true); });
    header->addWidget(clear, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *rows = new AppManagerListModel(AppManagerListModel::Kind::Installed, this);
    rows->setApps(checked);
    m_list = new AppManagerListView(rows, this);
    m_list->setAccessibleName(QStringLiteral("Selected apps"));
    m_list->setRemoveAtTrailingEdge(true);
    auto *delegate = new AppManagerRowDelegate(service, m_list);
    delegate->setCompact(true);
    m_list->setItemDelegate(delegate);
    Labels::fillBackground(m_list->viewport(), Theme::surface());
    CardStyle::apply(m_list);
    // Reads the app's current mark first: toggleAppSelection() flips it, so a request for an app
    // already unticked would tick it again, and an app no longer listed is left alone.
    const auto removeFromSelection = [&service](const QUuid &id) {
        const std::optional<RealInstalledApp> app = service.app(id);
        if (app && app->selected)
            service.toggleAppSelection(id);
    };
    connect(m_list, &AppManagerListView::toggleRequested, this, removeFromSelection);
    // The card is as tall as its rows, then free space; only a list longer than the panel scrolls.
    m_list->setMaximumHeight(rows->rowCount() * AppManagerRowDelegate::CompactRowHeight + 2 * m_list->frameWidth());
    m_list->setMinimumHeight(std::min<int>(m_list->maximumHeight(), 2 * AppManagerRowDelegate::CompactRowHeight));
    // With its size hint ignored and a stretch of 1000 against the expanding spacer, the list
    // takes nearly all free height up to its maximum, the spacer the rest; a list taller than that
    // scrolls.
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_list, 1000);
    layout->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));

    PillButton *uninstall = AppManagerWidgets::pill(
        QStringLiteral("Uninstall %1 apps (%2)").arg(checked.size()).arg(formatBytes(total)),
        QStringLiteral("trash.fill"), 13, Qt::white, Theme::red(), this);
    uninstall->setFont(Theme::font(13, QFont::DemiBold));
    uninstall->setPadding(QMargins(10, 10, 10, 10));
    uninstall->setCornerRadius(8);
    uninstall->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    uninstall->setObjectName(QStringLiteral("bulkUninstall"));
    // Reflects whether the controller was busy when the panel was built; nothing here enables it
    // again later.
    uninstall->setEnabled(!controller.isBusy());
    connect(uninstall, &QAbstractButton::clicked, &controller, &AppManagerController::requestBulkUninstall);
    layout->addWidget(uninstall);
    QLabel *footnote = Labels::text(AppManagerController::bulkFootnote(checked), Theme::font(10), Theme::textFaint(), this);
    footnote->setObjectName(QStringLiteral("bulkFootnote"));
    footnote->setWordWrap(true);
    layout->addWidget(footnote);
}

#include "moc_BulkSelectionPanel.cpp"
