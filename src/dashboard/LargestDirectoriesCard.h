#pragma once

// The Dashboard's largest-directories card: DiskService's largest folders as rows with a bar each, and a
// drill-down into any of them one level at a time behind a breadcrumb. Every level loads on the blocking
// pool with its own probe job; only the newest load applies, and Top, a newer load and the card's end stop
// the pending one's probes. GUI thread.

#include "dashboard/DashboardCard.h"
#include "foundation/LargeDirectory.h"

#include <QDateTime>
#include <QList>

class DirectoryRow;
class DiskService;
class LastScannedPill;
class PillButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

class LargestDirectoriesCard : public DashboardCard
{
    Q_OBJECT

public:
    // The service must outlive the card.
    explicit LargestDirectoriesCard(DiskService &disk, QWidget *parent = nullptr);
    ~LargestDirectoriesCard() override;

    static const QList<LargeDirectory> &sampleLargeDirs();

    QList<LargeDirectory> drillPath() const { return m_drillPath; }
    QList<LargeDirectory> drillChildren() const { return m_drillChildren; }
    bool isDrilling() const { return m_isDrilling; }
    // The largest folders, or the stand-in rows until the first list is published (which may be empty).
    QList<LargeDirectory> largeDirs() const;
    bool showsSampleLargeDirs() const;
    // What the card lists: the loaded level while drilled, else largeDirs().
    QList<LargeDirectory> displayedDirs() const;

    void drillInto(const LargeDirectory &dir);
    void goToCrumb(int index);
    void resetDrill();
    void revealDirectory(const LargeDirectory &dir);
    void copyPath(const LargeDirectory &dir);
    QMenu *directoryMenu(const LargeDirectory &dir, QWidget *parent = nullptr);

    void setTickClock(const QDateTime &now);
    // The page is about to start the scan: the card shows it as running already.
    void setStarting(bool starting);
    void refresh();

    QList<DirectoryRow *> directoryRows() const;
    QList<PillButton *> crumbButtons() const { return m_crumbButtons; }

Q_SIGNALS:
    // A drill load came back and was applied.
    void drillFinished();
    void pageRequested(const QString &pageKey);

private:
    void refreshPill();
    void refreshCrumbs();
    void rebuildDirectoryRows();
    void startDrillLoad(const QString &path);
    void finishDrill(quint64 job, const QList<LargeDirectory> &children);
    void abandonDrill();

    DiskService &m_diskService;
    QList<LargeDirectory> m_drillPath;
    QList<LargeDirectory> m_drillChildren;
    bool m_isDrilling = false;
    quint64 m_drillJob = 0;
    QDateTime m_tickClock;
    bool m_starting = false;

    QWidget *m_scanning = nullptr;
    LastScannedPill *m_pill = nullptr;
    PillButton *m_refresh = nullptr;
    PillButton *m_cancel = nullptr;
    PillButton *m_fullAnalyzer = nullptr;
    QWidget *m_crumbBar = nullptr;
    QHBoxLayout *m_crumbRow = nullptr;
    QList<QWidget *> m_crumbParts;
    QList<PillButton *> m_crumbButtons;
    QWidget *m_drillStatus = nullptr;
    QWidget *m_updateBanner = nullptr;
    QWidget *m_directoryList = nullptr;
    QVBoxLayout *m_directoryColumn = nullptr;
    QList<QWidget *> m_directoryParts;
    QString m_directoryRowsKey;
    QLabel *m_directoryEmpty = nullptr;
};
