/*
 * On the first mark, installs an accessibility factory that gives plain QWidget and QFrame
 * containers an interface whose children skip widgets flagged by mark(). The flag is a dynamic
 * property that isMarked() reads. childCount, child and indexOfChild all use the same filtered
 * list, so their indexes agree.
 */
#include "DecorativeImage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusFrame>
#include <QMenu>
#include <QWidget>

namespace {

constexpr const char *DecorativeProperty = "quillmereDecorative";

// A plain container's accessible interface without its decorative children.
class ContainerAccessible : public QAccessibleWidget
{
public:
    explicit ContainerAccessible(QWidget *widget)
        : QAccessibleWidget(widget)
    {
    }

    // The list is rebuilt on each call, so a new mark or a new child counts at the next query
    // without any update.
    int childCount() const override { return int(children().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> shown = children();
        // An index outside the filtered list gives null, not an interface.
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // An interface with no widget behind it can't be one of these children, so it gets -1.
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(children().indexOf(static_cast<QWidget *>(child->object())));
    }

private:
    // The children QAccessibleWidget lists, less the decorative ones.
    QList<QWidget *> children() const
    {
        QList<QWidget *> result;
        for (QObject *object : widget()->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            // Windows, menus and focus frames are left out, as QAccessibleWidget leaves them out;
            // the decorative flag is the one extra filter.
            if (child && !child->isWindow() && !qobject_cast<QMenu *>(child) && !qobject_cast<QFocusFrame *>(child)
                && !DecorativeImage::isMarked(child))
                result.append(child);
        }
        return result;
    }
};

QAccessibleInterface *containerFactory(const QString &className, QObject *object)
{
    // Reached only for classes no more specific interface claimed (plain widgets and frames); windows keep Qt's own.
    if ((className != QLatin1String("QWidget") && className != QLatin1String("QFrame")) || !object
        || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (widget->isWindow())
        return nullptr;
    return new ContainerAccessible(widget);
}

} // namespace

namespace DecorativeImage {

void mark(QWidget *widget)
{
    // The lambda runs once per process, so the factory is installed once however many widgets are
    // marked.
    static const bool installed = [] {
        QAccessible::installFactory(&containerFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(DecorativeProperty, true);
    // Also keeps keyboard focus from landing on the unnamed graphic.
    widget->setFocusPolicy(Qt::NoFocus);
}

bool isMarked(const QWidget *widget)
{
    return widget->property(DecorativeProperty).toBool();
}

} // namespace DecorativeImage
