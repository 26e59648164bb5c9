/*
 * Hands out one NotificationCenter for the process and passes each post straight on to posted(),
 * on the GUI thread.
 */
#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

NotificationCenter &NotificationCenter::instance()
{
    // Made once and never deleted, so it outlives every observer.
    static NotificationCenter *const center = new NotificationCenter;
    return *center;
}

void NotificationCenter::post(const QString &name, const QVariant &object)
{
    Q_ASSERT_X(QCoreApplication::instance()
                   && QThread::currentThread() == QCoreApplication::instance()->thread(),
               "NotificationCenter::post", "notifications are posted on the GUI thread only");
    Q_EMIT posted(name, object);
}

#include "moc_NotificationCenter.cpp"
