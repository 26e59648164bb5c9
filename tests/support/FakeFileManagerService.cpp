/*
 * Records each ShowItems call before choosing how to answer, so failing calls are recorded too;
 * with failing set, the caller gets a D-Bus Failed error.
 */
#include "FakeFileManagerService.h"

#include <QDBusError>

FakeFileManagerService::FakeFileManagerService(QObject *parent)
    : QObject(parent)
{
}

void FakeFileManagerService::ShowItems(const QStringList &uris, const QString &startupId)
{
    m_shownUris.append(uris);
    m_startupIds.append(startupId);
    if (m_failing)
        sendErrorReply(QDBusError::Failed, QStringLiteral("no window could be opened"));
}

#include "moc_FakeFileManagerService.cpp"
