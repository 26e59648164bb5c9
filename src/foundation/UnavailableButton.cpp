/*
 * Makes an enabled button read as unavailable to assistive tools: describe() marks it with a
 * dynamic property and installs, once per process, an accessibility factory that wraps each marked
 * button in an interface asking its UnavailableButton for state and press action; announceChange()
 * prompts a re-query, and swallows() eats press keys.
 */
#include "UnavailableButton.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QKeyEvent>

namespace {

const char *const DescribedProperty = "quillmereUnavailableButton";

class UnavailableButtonAccessible : public QAccessibleWidget
{
public:
    UnavailableButtonAccessible(QAbstractButton *button, const UnavailableButton *availability)
        : QAccessibleWidget(button, QAccessible::Button)
        , m_availability(availability)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!m_availability->isAvailable()) {
            state.disabled = true;
            state.busy = m_availability->isBusy();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Press is put first only while available, so tools cannot press an unavailable button.
        if (m_availability->isAvailable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (m_availability->isAvailable())
            static_cast<QAbstractButton *>(widget())->click();
    }

private:
    const UnavailableButton *m_availability;
};

QAccessibleInterface *unavailableButtonAccessible(const QString &, QObject *object)
{
    // Returning null leaves unmarked objects to the other factories and Qt's defaults.
    if (!object || !object->property(DescribedProperty).toBool())
        return nullptr;
    auto *button = qobject_cast<QAbstractButton *>(object);
    // UnavailableButton is not a QObject, so dynamic_cast, not qobject_cast, reaches it.
    const auto *availability = dynamic_cast<const UnavailableButton *>(object);
    if (!button || !availability)
        return nullptr;
    return new UnavailableButtonAccessible(button, availability);
}

} // namespace

void UnavailableButton::describe(QAbstractButton *button)
{
    // Installs the factory on the first call only.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&unavailableButtonAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Set first, so the factory recognises the button when it is next queried.
    button->setProperty(DescribedProperty, true);
    // An interface made before (a name set in a base class's constructor) goes: the next is made as this one.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    if (accessible && !dynamic_cast<UnavailableButtonAccessible *>(accessible))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
}

void UnavailableButton::announceChange(QAbstractButton *button)
{
    QAccessible::State changed;
    // The flags name the state bits that may have changed; readers then ask state() again.
    changed.disabled = true;
    changed.busy = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

bool UnavailableButton::swallows(QKeyEvent *event) const
{
    const int key = event->key();
    // Other keys, Tab and arrows among them, pass on, so focus still moves.
    if (isAvailable()
        || (key != Qt::Key_Space && key != Qt::Key_Select && key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    event->accept();
    return true;
}
