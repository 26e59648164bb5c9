#pragma once

// Hears what the program tells screen readers while it lives: switches the platform's accessibility on (the
// offscreen platform the tests draw on leaves it off, and Qt then sends nothing) and records every event. Off
// again when it goes. One at a time.

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QWidget;

class AccessibleEvents
{
public:
    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents &) = delete;
    AccessibleEvents &operator=(const AccessibleEvents &) = delete;

    // How many events of type object sent.
    int count(QAccessible::Event type, const QObject *object) const;
    // The events object sent, in order.
    QList<QAccessible::Event> sentBy(const QObject *object) const;
    // The names of the widgets of window (the window included) that sent events of type, in order, also of widgets
    // gone since; an empty one for a widget a screen reader hears without a name.
    QStringList heardIn(QAccessible::Event type, const QWidget *window) const;
    // What the notifications of window (lines that say how something went) said as they came to show, or came to
    // show again, in order: what a screen reader speaks of them.
    QStringList announcedIn(const QWidget *window) const;
    // The checked states window's objects told, rows of lists included: "checked NAME" or "unchecked NAME", in order.
    QStringList checkedIn(const QWidget *window) const;

private:
    struct Heard
    {
        QAccessible::Event type;
        QPointer<QObject> object;
        // As they were when it was heard: the object may be gone since.
        QString name;
        const QWidget *window = nullptr;
        bool notification = false;
        // A checked state told: whether it is checked now.
        std::optional<bool> checked;
    };
    static void record(QAccessibleEvent *event);

    QList<Heard> m_heard;
    QAccessible::UpdateHandler m_previous = nullptr;
};
