#include "FreedesktopFileViewer.h"

#include "platform/FileName.h"
#include "UrlOpener.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// A file manager that has not answered by then is not coming; the user gets the folder instead.
constexpr int CallTimeoutMs = 3000;

void openParentFolder(const QString &path)
{
    const QString parent = QFileInfo(QDir::cleanPath(path)).absolutePath();
    UrlOpener::instance().open(FileName::toFileUrl(parent));
}

} // namespace

FreedesktopFileViewer::FreedesktopFileViewer(QObject *parent)
    : FreedesktopFileViewer(QDBusConnection::sessionBus(), parent)
{
}

FreedesktopFileViewer::FreedesktopFileViewer(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

void FreedesktopFileViewer::revealAndSelect(const QStringList &paths)
{
    if (paths.isEmpty())
        return;

    const QString first = paths.first();
    // Without a bus no answer would ever come; the fallback still arrives from the event loop, so
    // callers see one order of events whatever the outcome.
    if (!m_bus.isConnected()) {
        QMetaObject::invokeMethod(
            this, [this, first] { finishReveal(first, false); }, Qt::QueuedConnection);
        return;
    }

    QStringList uris;
    uris.reserve(paths.size());
    for (const QString &path : paths)
        uris.append(QString::fromLatin1(FileName::toFileUrl(path).toEncoded()));

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();

    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, first](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                finishReveal(first, !finished->isError());
            });
}

void FreedesktopFileViewer::finishReveal(const QString &firstPath, bool shownByFileManager)
{
    if (!shownByFileManager)
        openParentFolder(firstPath);
    Q_EMIT revealFinished(shownByFileManager);
}

bool FreedesktopFileViewer::openWithDefaultApp(const QString &path)
{
    return UrlOpener::instance().open(FileName::toFileUrl(path));
}

#include "moc_FreedesktopFileViewer.cpp"
