#pragma once

// The Ghost Files tab's list area: Select All, "Remove N (size)" for the ticked groups that have a ticked
// file, a note while a removal runs, the line that says why nothing is ticked while a place that may hold apps
// cannot be read, and the rows of leftover groups whose app is gone. GUI thread.

#include "apps/AppListPane.h"
#include "apps/GhostApp.h"

class QFrame;
class QLabel;

class GhostListPane : public AppListPane
{
    Q_OBJECT

public:
    explicit GhostListPane(AppManagerController &controller, QWidget *parent = nullptr);

    // Shows rows (the filtered ghosts) and the selection bar for the service's ghosts.
    void refresh(const QList<GhostApp> &rows);

private:
    QLabel *m_removingText = nullptr;
    PillButton *m_removeGhosts = nullptr;
    QFrame *m_unreadable = nullptr;
};
