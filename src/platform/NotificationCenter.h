#pragma once

// The one channel for the program's "Quillmere.*" notifications (names in NotificationNames.h):
// senders post a name and an optional object, observers connect to posted() and filter by name.
// Lives on the GUI thread for the life of the process.

#include <QObject>
#include <QVariant>

class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter &instance();

    // GUI thread only (asserted in debug builds): observers run before post returns.
    void post(const QString &name, const QVariant &object = {});

Q_SIGNALS:
    void posted(const QString &name, const QVariant &object);

private:
    NotificationCenter() = default;
};
