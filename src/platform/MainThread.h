#pragma once

// Hands a worker's result to the GUI thread. The receiver is held weakly: when it has been destroyed
// by the time the call runs, the result is dropped.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

class MainThread
{
public:
    // Call on the GUI thread when the job starts, so the weak pointer is taken where the receiver lives.
    template<typename T>
    static QPointer<T> guard(T *receiver)
    {
        return QPointer<T>(receiver);
    }

    // Callable from any thread; fn(receiver) runs later on the GUI thread if the receiver still exists.
    template<typename T, typename F>
    static void post(const QPointer<T> &receiver, F &&fn)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, fn = std::forward<F>(fn)]() mutable {
                if (T *alive = receiver.data())
                    fn(alive);
            },
            Qt::QueuedConnection);
    }
};
