#pragma once

// Stands in for a file manager's org.freedesktop.FileManager1 object on a private D-Bus
// connection: records ShowItems calls and can answer them with an error.

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>

class FakeFileManagerService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FakeFileManagerService(QObject *parent = nullptr);

    // Each call's uris and startup id.
    QList<QStringList> shownUris() const { return m_shownUris; }
    QStringList startupIds() const { return m_startupIds; }
    void setFailing(bool failing) { m_failing = failing; }

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId);

private:
    QList<QStringList> m_shownUris;
    QStringList m_startupIds;
    bool m_failing = false;
};
