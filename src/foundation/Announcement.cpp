#include "Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {

const char *const AlertProperty = "quillmereAlert";
const char *const JustShownProperty = "quillmereJustShown";
const char *const SaidProperty = "quillmereSaid";
const char *const SpokenLineName = "spokenLine";

// A notification, not an alert, on the accessibility bus: Orca speaks a notification of any program when it
// comes to show, an alert inside a window only in a GTK program.
class AlertAccessible : public QAccessibleWidget
{
public:
    explicit AlertAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        QString said = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && said.isEmpty()) {
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                said = label->text();
        }
        return said;
    }
};

QAccessibleInterface *alertAccessible(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(AlertProperty).toBool())
        return new AlertAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// Notes the turn of the event loop in which the widget came to show: Qt tells the screen readers of that itself.
class ShowWatch : public QObject
{
public:
    explicit ShowWatch(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !watched->property(JustShownProperty).toBool()) {
            watched->setProperty(JustShownProperty, true);
            QTimer::singleShot(0, watched, [watched] { watched->setProperty(JustShownProperty, false); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// The line say() speaks on: a point of its place that draws nothing and takes no click or key. It hides when its
// place hides, so that it is not spoken again when the place shows again.
class SpokenLine : public QWidget
{
public:
    explicit SpokenLine(QWidget *where)
        : QWidget(where)
    {
        setObjectName(QString::fromLatin1(SpokenLineName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
        Announcement::makeAlert(this);
        hide();
        where->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Hide)
            hide();
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

void Announcement::makeAlert(QWidget *widget)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&alertAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    if (widget->property(AlertProperty).toBool())
        return;
    widget->setProperty(AlertProperty, true);
    new ShowWatch(widget);
    // A screen reader's bridge makes a widget's interface at the first event it sends, which may come before this
    // (a name set in its constructor): that one goes, and the next is made as a notification.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible && accessible->role() != QAccessible::Notification)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
}

void Announcement::announce(QWidget *widget)
{
    if (!widget->isVisible() || widget->property(JustShownProperty).toBool())
        return;
    // Qt's bridge to the accessibility bus drops QAccessible::Alert; of a line coming to show it carries the
    // "showing" state, which is what screen readers speak a notification on. The line takes that state again.
    for (const QAccessible::Event type : {QAccessible::ObjectHide, QAccessible::ObjectShow}) {
        QAccessibleEvent event(widget, type);
        QAccessible::updateAccessibility(&event);
    }
}

void Announcement::announceChange(QWidget *widget, const QString &said)
{
    if (widget->property(SaidProperty).toString() == said)
        return;
    widget->setProperty(SaidProperty, said);
    if (!said.isEmpty())
        announce(widget);
}

void Announcement::say(QWidget *where, const QString &text)
{
    if (text.isEmpty() || !where->isVisible())
        return;
    auto *line = where->findChild<QWidget *>(QString::fromLatin1(SpokenLineName), Qt::FindDirectChildrenOnly);
    if (!line)
        line = new SpokenLine(where);
    line->setAccessibleName(text);
    if (line->isHidden())
        line->show();
    else
        announce(line);
}
