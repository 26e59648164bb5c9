#pragma once

// The Dashboard's row of four summary cards: what Smart Cleanup, the Duplicate Finder and the App Manager
// have found, each a button to its page. Follows the three services' published results. GUI thread.

#include "apps/GhostApp.h"
#include "cleanup/CleanupCategory.h"
#include "duplicates/DuplicateFileGroup.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class AppService;
class CleanupViewModel;
class DuplicateService;
class SummaryCard;

class SummaryRow : public QWidget
{
    Q_OBJECT

public:
    enum class Summary { Cleanup, Duplicates, GhostFiles, Apps };

    // All must outlive the row.
    SummaryRow(DuplicateService &duplicates, AppService &apps, CleanupViewModel &cleanup, QWidget *parent = nullptr);

    // What a card shows; busy cards show "—" and "Scanning…".
    struct CardText {
        QString value;
        QString subtitle;
        QColor subtitleColor;
    };
    static CardText cleanupCardText(const QList<CleanupCategory> &categories, bool busy);
    static CardText duplicatesCardText(const QList<DuplicateFileGroup> &groups, bool busy);
    static CardText ghostCardText(const QList<GhostApp> &ghosts, bool busy);
    static CardText appsCardText(qsizetype apps, bool busy);

    // What the Ghost Files card depends on, as the App Manager's service publishes it.
    struct GhostScanState {
        bool hasScannedGhosts = false;
        bool isLoading = false;
        bool isScanningGhosts = false;
        bool hasLoadedApps = false;
        bool isRemoving = false;
        bool noGhosts = true;
    };
    // Busy until the first ghost scan has ended; after it, only while a scan waits for a removal with no ghost listed,
    // so a waiting scan never reads as "None found".
    static bool ghostCardBusy(const GhostScanState &state);

    SummaryCard *summaryCard(Summary which) const;
    // The scans the page is about to start: their cards show them as running already.
    struct Starting
    {
        bool cleanup = false;
        bool duplicates = false;
        bool apps = false;
    };
    void setStarting(const Starting &starting);
    void refresh();

Q_SIGNALS:
    // A card asks for another page by its key.
    void pageRequested(const QString &pageKey);

private:
    void navigateFromCard(const std::function<void()> &before, const QString &pageKey);

    DuplicateService &m_duplicates;
    AppService &m_apps;
    CleanupViewModel &m_cleanup;
    Starting m_starting;
    QList<SummaryCard *> m_cards;
};
