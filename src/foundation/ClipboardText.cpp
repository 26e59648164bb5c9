/*
 * Clears the system clipboard, then sets the plain text on it.
 */
#include "ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>

void ClipboardText::copy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
