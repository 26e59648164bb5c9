#pragma once

// A quick-action tile of the Dashboard: the action's symbol above its name on a dark rounded tile. A
// button; the tiles of a row share its width. GUI thread.

#include "dashboard/QuickAction.h"

#include <QAbstractButton>

class QuickActionTile : public QAbstractButton
{
    Q_OBJECT

public:
    explicit QuickActionTile(const QuickAction &action, QWidget *parent = nullptr);

    QuickAction action() const { return m_action; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuickAction m_action;
};
