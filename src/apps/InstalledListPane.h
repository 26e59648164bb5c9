#pragma once

// The Installed tab's list area: Select All, the ticked count and size, "Uninstall N" and the rows of
// installed applications with their context menu. GUI thread.

#include "apps/AppListPane.h"
#include "apps/RealInstalledApp.h"

class QLabel;

class InstalledListPane : public AppListPane
{
    Q_OBJECT

public:
    explicit InstalledListPane(AppManagerController &controller, QWidget *parent = nullptr);

    // Shows rows (the filtered and ordered apps) and the selection bar for the service's apps.
    void refresh(const QList<RealInstalledApp> &rows);
    // "Removing 2 of 5..." names the app a bulk run works on (done apps before it, of total); with no total,
    // as for any other removal, "Removing...".
    static QString bulkRemovingText(qint64 done, qint64 total);

private:
    void showRowMenu(const QUuid &appId, const QPoint &globalPos);

    QLabel *m_selectedText = nullptr;
    PillButton *m_uninstallSelected = nullptr;
};
