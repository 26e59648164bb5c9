#pragma once

// One installed application in the detail area: icon, name, version and bundle ID, last use, the size
// breakdown, its Library items by category with check boxes, its location and the Uninstall button that
// opens the sheet. Built anew from the controller's shown record at each change; every tick is written to
// the service by id.

#include "apps/RealInstalledApp.h"

#include <QWidget>

class AppManagerController;

class AppDetailPane : public QWidget
{
    Q_OBJECT

public:
    AppDetailPane(const RealInstalledApp &app, AppManagerController &controller, QWidget *parent = nullptr);

    // A square icon, or the round placeholder with "app.fill".
    static QWidget *appIcon(const RealInstalledApp &app, int side, QWidget *parent);
};
