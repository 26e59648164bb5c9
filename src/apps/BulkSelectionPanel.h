#pragma once

// The detail area while two or more applications are ticked: their number and total size, a list of
// them with a button each to drop one from the selection, "Clear selection" and the button that asks for
// the bulk uninstall.

#include "apps/RealInstalledApp.h"

#include <QWidget>

class AppManagerController;
class AppManagerListView;

class BulkSelectionPanel : public QWidget
{
    Q_OBJECT

public:
    BulkSelectionPanel(const QList<RealInstalledApp> &checked, AppManagerController &controller,
                       QWidget *parent = nullptr);

    AppManagerListView *list() const { return m_list; }

private:
    AppManagerListView *m_list;
};
