#pragma once

// An application's or a ghost group's files grouped by category on one card: a header per category with
// its check box, symbol, name and ticked size, then one row per file with its check box, its path (a
// link that shows it in the file manager) and its size. Draws and reports clicks by id; the owner
// changes the ticks and builds the list anew.

#include "apps/AssociatedFile.h"

#include <QFrame>
#include <QList>
#include <QUuid>

class AppFileGroups : public QFrame
{
    Q_OBJECT

public:
    explicit AppFileGroups(const QList<AssociatedFile> &files, QWidget *parent = nullptr);

    // The distinct categories in ascending text order.
    static QStringList categories(const QList<AssociatedFile> &files);
    // The header's size text: the category's bytes, or the ticked bytes " of " them.
    static QString categorySizeText(const QList<AssociatedFile> &files, const QString &category);

Q_SIGNALS:
    void fileToggled(const QUuid &fileId);
    void categoryToggled(const QString &category);
    void revealRequested(const QString &path);
};
