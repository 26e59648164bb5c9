#include "Alert.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace {

// The outermost window of a window's sheets and dialogs.
QWidget *outermostWindow(QWidget *widget)
{
    while (widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}

} // namespace

QWidget *Alert::hostFor(QWidget *owner)
{
    QWidget *ownerWindow = owner ? owner->window() : nullptr;
    for (QWidget *candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (!candidate || !candidate->isVisible())
            continue;
        if (!ownerWindow || outermostWindow(candidate) == outermostWindow(ownerWindow))
            return candidate;
    }
    return ownerWindow;
}

void Alert::open(QMessageBox *box)
{
    QWidget *owner = box->parentWidget();
    QWidget *host = hostFor(owner);
    if (host && (!owner || host != owner->window())) {
        box->setParent(host, box->windowFlags());
        if (owner)
            QObject::connect(owner, &QObject::destroyed, box, &QObject::deleteLater);
    }
    box->setWindowModality(Qt::WindowModal);
    // A closing window leaves the focus to the window manager, which may give it to no window. Answered, or
    // taken down with its owner; once the event loop is back, so that a window going away meanwhile is left alone.
    const QPointer<QWidget> over = host;
    const auto giveBack = [over] {
        QMetaObject::invokeMethod(
            qApp,
            [over] {
                QWidget *next = over ? hostFor(over) : nullptr;
                if (next && next->isVisible())
                    next->activateWindow();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(box, &QDialog::finished, qApp, giveBack);
    QObject::connect(box, &QObject::destroyed, qApp, giveBack);
    box->open();
    box->raise();
    box->activateWindow();
}

void Alert::setPlainInformativeText(QMessageBox *box, const QString &text)
{
    box->setInformativeText(text);
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}
