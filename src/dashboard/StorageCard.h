#pragma once

// The Dashboard's storage card: the bar of folder categories of the disk that holds the home, with its name and what
// is used, available and in total, the breakdown's age and its Refresh, Cancel and "View Details". Follows
// DiskService's breakdown; the page hands it the disk's reading and the clock. GUI thread.

#include "dashboard/DashboardCard.h"
#include "foundation/DiskUsage.h"
#include "foundation/StorageCategory.h"

#include <QDateTime>
#include <QList>

class DiskService;
class LastScannedPill;
class PillButton;
class QLabel;
class StorageBar;

class StorageCard : public DashboardCard
{
    Q_OBJECT

public:
    // The service must outlive the card.
    explicit StorageCard(DiskService &disk, QWidget *parent = nullptr);

    // The stand-in volume until the page reads the real one.
    static DiskUsage placeholderDisk();
    static const QList<StorageCategory> &sampleCategories();

    DiskUsage disk() const { return m_disk; }
    void setDisk(const DiskUsage &disk);
    void setTickClock(const QDateTime &now);

    // The breakdown, or the stand-in rows until the first one is published.
    QList<StorageCategory> categories() const;
    bool showsSampleCategories() const;
    // The folders a breakdown row stands for, in the order they are tried.
    QStringList categoryFolders(const QString &name) const;
    // Opens the first of the row's folders that exists, else the Disk Analyzer.
    void openCategory(const StorageCategory &category);

    StorageBar *storageBar() const { return m_storageBar; }
    // The page is about to start the breakdown: the card shows it as running already.
    void setStarting(bool starting);
    void refresh();

Q_SIGNALS:
    void pageRequested(const QString &pageKey);

private:
    DiskService &m_diskService;
    DiskUsage m_disk;
    QDateTime m_tickClock;
    bool m_starting = false;

    QWidget *m_scanning = nullptr;
    LastScannedPill *m_pill = nullptr;
    PillButton *m_refresh = nullptr;
    PillButton *m_cancel = nullptr;
    PillButton *m_viewDetails = nullptr;
    StorageBar *m_storageBar = nullptr;
    QLabel *m_diskName = nullptr;
    QLabel *m_usedText = nullptr;
    QLabel *m_availableText = nullptr;
    QLabel *m_totalText = nullptr;
};
