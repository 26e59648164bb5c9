#pragma once

// The fixed 220-wide left column: logo and title, the pages by section, the start-up volume's
// usage card and the Settings / History / Shortcuts buttons. Re-reads the volume usage off the
// GUI thread every 30 s while shown, when the program becomes active, on its refresh button and
// on "Quillmere.rescan".

#include "foundation/DiskUsage.h"
#include "shell/SidebarItem.h"

#include <QElapsedTimer>
#include <QMap>
#include <QTimer>
#include <QWidget>

#include <functional>

class ActivitySpinner;
class QLabel;
class QToolButton;
class SidebarButton;
class SidebarIconButton;
class UsageBar;

class SidebarView : public QWidget
{
    Q_OBJECT

public:
    using UsageReader = std::function<DiskUsage()>;

    SidebarView(const DiskUsage &initialUsage, QWidget *parent = nullptr);

    void setSelectedItem(SidebarItem item);
    SidebarItem selectedItem() const { return m_selectedItem; }
    // The Duplicate Finder's copies beyond the first of each group; 0 shows no badge.
    void setDuplicateCopyCount(qint64 count);

    void refreshDiskUsage();
    bool isRefreshingDisk() const { return m_refreshing; }
    DiskUsage diskUsage() const { return m_usage; }
    bool isRefreshTimerRunning() const { return m_refreshTimer.isActive(); }

    SidebarButton *button(SidebarItem item) const { return m_buttons.value(item); }
    QToolButton *refreshButton() const { return m_refreshButton; }
    UsageBar *usageBar() const { return m_bar; }
    QLabel *usedLabel() const { return m_usedLabel; }
    QLabel *freeLabel() const { return m_freeLabel; }
    QLabel *volumeLabel() const { return m_nameLabel; }

    // Tests replace the volume read and the minimum spinner time.
    void setUsageReader(UsageReader reader) { m_reader = std::move(reader); }
    void setMinimumRefreshMs(int ms) { m_minimumRefreshMs = ms; }

    static constexpr int RefreshIntervalMs = 30000;

Q_SIGNALS:
    void itemSelected(SidebarItem item);
    void openSettingsRequested();
    void openShortcutsRequested();
    void openHistoryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildDiskCard();
    QWidget *buildFooter();
    void showUsage(const DiskUsage &usage);

    SidebarItem m_selectedItem = SidebarItem::Dashboard;
    QMap<SidebarItem, SidebarButton *> m_buttons;
    DiskUsage m_usage;
    UsageReader m_reader;
    QTimer m_refreshTimer;
    bool m_refreshing = false;
    int m_minimumRefreshMs = 350;

    QLabel *m_nameLabel = nullptr;
    QToolButton *m_refreshButton = nullptr;
    ActivitySpinner *m_spinner = nullptr;
    UsageBar *m_bar = nullptr;
    QLabel *m_usedLabel = nullptr;
    QLabel *m_freeLabel = nullptr;
};
