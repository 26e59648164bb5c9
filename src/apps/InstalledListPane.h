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

private:
    void showRowMenu(const QUuid &appId, const QPoint &globalPos);

    QLabel *m_selectedText = nullptr;
    PillButton *m_uninstallSelected = nullptr;
};
