#include "Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

const char *const AlertProperty = "quillmereAlert";

class AlertAccessible : public QAccessibleWidget
{
public:
    explicit AlertAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::AlertMessage)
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

} // namespace

void Announcement::makeAlert(QWidget *widget)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&alertAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    widget->setProperty(AlertProperty, true);
}

void Announcement::announce(QWidget *widget)
{
    if (!widget->isVisible())
        return;
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
