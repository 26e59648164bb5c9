/*
 * Builds a row of four SummaryCards and keeps their texts in step with the cleanup view model, the
 * duplicate service and the app service. Every change signal from those three goes to refresh,
 * which rereads all four results and passes each through a static builder that turns a list and a
 * busy flag into a value, a subtitle and a colour. setStarting lets the page mark scans as running
 * before the services report them. Clicking a card runs its optional preparation step, then emits
 * pageRequested with the card's page key.
 */
#include "SummaryRow.h"

#include "apps/AppService.h"
#include "apps/SaturatingSum.h"
#include "cleanup/CleanupViewModel.h"
#include "dashboard/DuplicateRow.h"
#include "dashboard/SummaryCard.h"
#include "duplicates/DuplicateService.h"
#include "foundation/FormatBytes.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>

#include <algorithm>

namespace {

// Placeholders a card shows in place of numbers while its first result is still pending.
const QString BusyValue = QStringLiteral("—");
const QString BusySubtitle = QStringLiteral("Scanning…");

} // namespace

SummaryRow::SummaryRow(DuplicateService &duplicates, AppService &apps, CleanupViewModel &cleanup, QWidget *parent)
    : QWidget(parent)
    , m_duplicates(duplicates)
    , m_apps(apps)
    , m_cleanup(cleanup)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // One card's table entry; `before` is run before navigating and is left empty for most cards.
    struct Card {
        const char *icon;
        const char *title;
        QColor accent;
        std::function<void()> before;
        const char *page;
    };
    // The order must match the Summary enum, because summaryCard and refresh index m_cards by
    // int(which).
    const QList<Card> cards{
        {"sparkles", "Cleanup Available", Theme::orange(), {}, "cleanup"},
        {"doc.on.doc.fill", "Duplicates Found", Theme::purple(), {}, "duplicates"},
        {"questionmark.folder.fill", "Ghost Files", Theme::red(), [this] { m_apps.setOpenOnGhostsTab(true); },
         "appManager"},
        {"app.fill", "Apps Installed", Theme::blue(), {}, "appManager"},
    };
    for (const Card &card : cards) {
        auto *button = new SummaryCard(QString::fromLatin1(card.icon), QString::fromLatin1(card.title), card.accent,
                                       this);
        // before and page are copied into the lambda because the cards table is local to this
        // constructor and is gone by the time a click arrives.
        connect(button, &SummaryCard::clicked, this,
                [this, before = card.before, page = QString::fromLatin1(card.page)] { navigateFromCard(before, page); });
        // Equal stretch gives the four cards equal widths.
        row->addWidget(button, 1);
        m_cards.append(button);
    }

    // refresh rewrites all four cards, so any one of these signals is enough to bring every card
    // up to date.
    connect(&m_cleanup, &CleanupViewModel::categoriesChanged, this, &SummaryRow::refresh);
    connect(&m_cleanup, &CleanupViewModel::scanningChanged, this, &SummaryRow::refresh);
    connect(&m_duplicates, &DuplicateService::groupsChanged, this, &SummaryRow::refresh);
    connect(&m_duplicates, &DuplicateService::isScanningChanged, this, &SummaryRow::refresh);
    connect(&m_apps, &AppService::appsChanged, this, &SummaryRow::refresh);
    connect(&m_apps, &AppService::ghostsChanged, this, &SummaryRow::refresh);
    connect(&m_apps, &AppService::isScanningGhostsChanged, this, &SummaryRow::refresh);
    connect(&m_apps, &AppService::hasScannedGhostsChanged, this, &SummaryRow::refresh);
    connect(&m_apps, &AppService::hasLoadedAppsChanged, this, &SummaryRow::refresh);
    connect(&m_apps, &AppService::isLoadingChanged, this, &SummaryRow::refresh);
    connect(&m_apps, &AppService::removalChanged, this, &SummaryRow::refresh);
    // Fills the cards once before any signal has fired.
    refresh();
}

void SummaryRow::navigateFromCard(const std::function<void()> &before, const QString &pageKey)
{
    // Calling an empty std::function throws std::bad_function_call, so entries without a step are
    // skipped.
    if (before)
        before();
    // Emitted after `before`, so the App Manager's ghosts-tab flag is already set when its page is
    // requested.
    Q_EMIT pageRequested(pageKey);
}

SummaryCard *SummaryRow::summaryCard(Summary which) const
{
    // QList::value returns nullptr for an index out of range instead of asserting.
    return m_cards.value(int(which));
}

SummaryRow::CardText SummaryRow::cleanupCardText(const QList<CleanupCategory> &categories, bool busy)
{
    qint64 safeBytes = 0;
    int safeCount = 0;
    for (const CleanupCategory &category : categories) {
        if (!category.safe)
            continue;
        // Negative sizes count as zero and the sum saturates instead of overflowing. Only
        // categories larger than zero add to the count: safe sizes 0, 200 and 500 give 700 bytes
        // across 2 categories.
        safeBytes = saturatingAdd(safeBytes, std::max<qint64>(category.size, 0));
        if (category.size > 0)
            ++safeCount;
    }
    // The colour is chosen from the totals before the busy check, so a busy card with bytes
    // already found keeps the orange accent.
    const QColor color = safeBytes > 0 ? Theme::orange() : Theme::textMuted();
    if (busy)
        return {BusyValue, BusySubtitle, color};
    return {formatBytes(safeBytes),
            safeCount < 1 ? QStringLiteral("Nothing to clean") : QStringLiteral("across %1 categories").arg(safeCount),
            color};
}

SummaryRow::CardText SummaryRow::duplicatesCardText(const QList<DuplicateFileGroup> &groups, bool busy)
{
    qint64 recoverable = 0;
    qint64 extraCopies = 0;
    for (const DuplicateFileGroup &group : groups) {
        recoverable = saturatingAdd(recoverable, DuplicateRow::recoverableBytes(group));
        // The value shows copies beyond the first in each group, not the number of groups; the
        // subtitle shows the bytes.
        extraCopies = saturatingAdd(extraCopies, qint64(group.extraCopies()));
    }
    const QColor color = recoverable > 0 ? Theme::purple() : Theme::textMuted();
    if (busy)
        return {BusyValue, BusySubtitle, color};
    return {QString::number(extraCopies),
            recoverable < 1 ? QStringLiteral("No duplicates") : formatBytes(recoverable) + QStringLiteral(" recoverable"),
            color};
}

SummaryRow::CardText SummaryRow::ghostCardText(const QList<GhostApp> &ghosts, bool busy)
{
    qint64 bytes = 0;
    for (const GhostApp &ghost : ghosts) {
        // Every associated file of every ghost adds its size, negatives as zero; the card's value
        // is the number of ghosts, not files.
        for (const AssociatedFile &file : ghost.files)
            bytes = saturatingAdd(bytes, std::max<qint64>(file.size, 0));
    }
    const QColor color = bytes > 0 ? Theme::red() : Theme::textMuted();
    if (busy)
        return {BusyValue, BusySubtitle, color};
    return {QString::number(ghosts.size()),
            bytes < 1 ? QStringLiteral("None found") : formatBytes(bytes) + QStringLiteral(" recoverable"), color};
}

SummaryRow::CardText SummaryRow::appsCardText(qsizetype apps, bool busy)
{
    if (busy)
        return {BusyValue, BusySubtitle, Theme::textMuted()};
    return {QString::number(apps), QStringLiteral("Flatpak apps and AppImages"), Theme::textMuted()};
}

// For example, after a first scan a rescan with no removal running returns false, so the earlier
// count stays on the card instead of dashes.
bool SummaryRow::ghostCardBusy(const GhostScanState &state)
{
    // Once ghosts were scanned the card keeps its numbers through a rescan; a scan that waits for a removal is
    // shown as waiting, never as "None found".
    if (state.hasScannedGhosts)
        return state.isRemoving && state.isScanningGhosts && state.noGhosts;
    // Until then, while anything the first scan needs is being produced. An inventory that found nothing ends it,
    // so the card never spins for good.
    return state.isLoading || state.isScanningGhosts || !state.hasLoadedApps;
}

void SummaryRow::setStarting(const Starting &starting)
{
    // Stored so that later refreshes triggered by service signals still treat the pending scans as
    // running.
    m_starting = starting;
    refresh();
}

void SummaryRow::refresh()
{
    // at() asserts on a bad index; the constructor always builds four cards in enum order.
    auto show = [this](Summary which, const CardText &text) {
        m_cards.at(int(which))->setValues(text.value, text.subtitle, text.subtitleColor);
    };
    const QList<CleanupCategory> cleanup = m_cleanup.categories();
    // Busy only while a scan is running or about to start and nothing is published yet; once any
    // category exists, the card shows it even mid-scan.
    show(Summary::Cleanup,
         cleanupCardText(cleanup, (m_starting.cleanup || m_cleanup.isScanning()) && cleanup.isEmpty()));
    const QList<DuplicateFileGroup> groups = m_duplicates.groups();
    show(Summary::Duplicates,
         duplicatesCardText(groups, (m_starting.duplicates || m_duplicates.isScanning()) && groups.isEmpty()));
    const QList<GhostApp> ghosts = m_apps.ghosts();
    // Braced initialisation fills GhostScanState in declaration order, so these six values must
    // stay in that order.
    const GhostScanState ghostState{m_apps.hasScannedGhosts(), m_apps.isLoading(), m_apps.isScanningGhosts(),
                                    m_apps.hasLoadedApps(), m_apps.isRemoving(), ghosts.isEmpty()};
    show(Summary::GhostFiles, ghostCardText(ghosts, ghostCardBusy(ghostState)));
    const QList<RealInstalledApp> apps = m_apps.apps();
    show(Summary::Apps, appsCardText(apps.size(), (m_starting.apps || m_apps.isLoading()) && apps.isEmpty()));
}

#include "moc_SummaryRow.cpp"
