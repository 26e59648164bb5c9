#pragma once

// FileViewer for freedesktop desktops: reveals through the org.freedesktop.FileManager1 D-Bus
// service without waiting for it, and opens files and fallback folders through UrlOpener.
// Lives on the GUI thread; owns the watchers of its pending calls.

#include "FileViewer.h"

#include <QDBusConnection>
#include <QObject>

class FreedesktopFileViewer : public QObject, public FileViewer
{
    Q_OBJECT

public:
    // Talks to the session bus.
    explicit FreedesktopFileViewer(QObject *parent = nullptr);
    explicit FreedesktopFileViewer(const QDBusConnection &bus, QObject *parent = nullptr);

    void revealAndSelect(const QStringList &paths) override;
    bool openWithDefaultApp(const QString &path) override;

Q_SIGNALS:
    // Once per revealAndSelect with items: whether the file manager showed them, or the folder of
    // the first one was opened instead.
    void revealFinished(bool shownByFileManager);

private:
    void finishReveal(const QString &firstPath, bool shownByFileManager);

    QDBusConnection m_bus;
};
