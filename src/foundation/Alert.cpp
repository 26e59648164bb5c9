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

// A message box is told its answer while it is still shown, and goes with everything shown over it once it
// closes: what the answer opens goes over the window under it.
QWidget *pastAnswered(QWidget *window)
{
    while (window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (!box || !box->clickedButton())
            return window;
        window = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    }
    return nullptr;
}

} // namespace

QWidget *Alert::hostFor(QWidget *owner)
{
    QWidget *ownerWindow = owner ? owner->window() : nullptr;
    for (QWidget *candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        candidate = pastAnswered(candidate);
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
    giveBackWhenClosed(box, host);
    box->open();
    box->raise();
    box->activateWindow();
}

void Alert::giveBackWhenClosed(QDialog *dialog, QWidget *over)
{
    // Answered, or taken down with its owner; once the event loop is back, so that a window going away meanwhile
    // is left alone.
    const QPointer<QWidget> under = over;
    const auto giveBack = [under] {
        QMetaObject::invokeMethod(
            qApp,
            [under] {
                QWidget *next = under ? hostFor(under) : nullptr;
                if (next && next->isVisible())
                    next->activateWindow();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(dialog, &QDialog::finished, qApp, giveBack);
    QObject::connect(dialog, &QObject::destroyed, qApp, giveBack);
}

void Alert::setPlainInformativeText(QMessageBox *box, const QString &text)
{
    box->setInformativeText(text);
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}
