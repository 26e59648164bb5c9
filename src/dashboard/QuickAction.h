#pragma once

// One tile of the Dashboard's quick actions: a name that also picks the page it opens, and its symbol.

#include <QList>
#include <QString>
#include <QUuid>

struct QuickAction {
    QUuid id;
    QString name;
    QString icon;

    // The six tiles, built once.
    static const QList<QuickAction> &defaultList();
    // The page key an action's name opens; empty for a name no page answers.
    static QString pageKey(const QString &name);
};
