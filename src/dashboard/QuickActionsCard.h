#pragma once

// The Dashboard's quick actions: one tile per action, each opening the page its name picks. GUI thread.

#include "dashboard/DashboardCard.h"
#include "dashboard/QuickAction.h"

#include <QList>

class QuickActionsCard : public DashboardCard
{
    Q_OBJECT

public:
    explicit QuickActionsCard(QWidget *parent = nullptr);

    QList<QuickAction> quickActions() const { return m_quickActions; }
    void performQuickAction(const QuickAction &action);

Q_SIGNALS:
    void pageRequested(const QString &pageKey);

private:
    QList<QuickAction> m_quickActions;
};
