#pragma once

// One ghost group in the detail area: its badge, name and bundle ID, the file, category and byte figures,
// the size of each category, its files by category with check boxes and the Remove button for the ticked
// files. Built anew from the service's record at each change; every tick is written to the service by id.

#include "apps/GhostApp.h"

#include <QWidget>

class AppManagerController;

class GhostDetailPane : public QWidget
{
    Q_OBJECT

public:
    GhostDetailPane(const GhostApp &ghost, AppManagerController &controller, QWidget *parent = nullptr);

    // "Remove N files (SIZE)" for the ticked files.
    static QString removeText(const GhostApp &ghost);
};
