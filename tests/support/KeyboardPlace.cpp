/*
 * Checks where keyboard focus landed on a page. It combines the focused widget's state and
 * accessible name with the names a screen reader heard as focus moved. Each failed condition adds
 * a phrase, and all of them are joined into one message.
 */
#include "KeyboardPlace.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

QString KeyboardPlace::problem(const QWidget *page, const QStringList &heard)
{
    const QString told = QStringLiteral(" (heard: %1)").arg(heard.join(u'|'));
    // An empty string in heard means focus passed through an object without a name; this is
    // reported before anything else.
    if (heard.contains(QString()))
        return QStringLiteral("an object without a name was heard taking the keyboard") + told;
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("the keyboard is nowhere") + told;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
    const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
    QStringList wrong;
    if (!page->isAncestorOf(focused))
        wrong.append(QStringLiteral("outside the page"));
    if (name.isEmpty())
        wrong.append(QStringLiteral("without a name"));
    if (!focused->isVisible())
        wrong.append(QStringLiteral("hidden"));
    if (!focused->isEnabled())
        wrong.append(QStringLiteral("disabled"));
    if (!(focused->focusPolicy() & Qt::TabFocus))
        wrong.append(QStringLiteral("no Tab stop"));
    // A list is heard on its current row.
    QAccessibleInterface *place = accessible && accessible->focusChild() ? accessible->focusChild() : accessible;
    // The last heard name must match the focused control's name or, for a list, its current row's:
    // heard "Files|Open" with focus on an "Open" button passes.
    if (heard.isEmpty()
        || (heard.constLast() != name && (!place || heard.constLast() != place->text(QAccessible::Name))))
        wrong.append(QStringLiteral("not heard there last"));
    if (wrong.isEmpty())
        return {};
    return QStringLiteral("%1 \"%2\": %3")
               .arg(QString::fromLatin1(focused->metaObject()->className()), name, wrong.join(QStringLiteral(", ")))
        + told;
}
