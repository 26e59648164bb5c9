#pragma once

// What the Trash tests share: a Trash whose mount top a test chooses, and the checks every successful move shares.

#include "RawFiles.h"

#include "platform/FileName.h"
#include "platform/FreedesktopTrash.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

namespace TrashFixture {

// Stands a chosen folder in for the top of the item's mount, or exposes the real search.
class TopTrash : public FreedesktopTrash
{
public:
    explicit TopTrash(const QString &home, const QString &top = {}) : FreedesktopTrash(home), m_top(top) { }

    QString realTop(const QString &folder) const { return FreedesktopTrash::mountTopDirectory(folder); }

protected:
    QString mountTopDirectory(const QString &folder) const override
    {
        return m_top.isEmpty() ? FreedesktopTrash::mountTopDirectory(folder) : m_top;
    }

private:
    QString m_top;
};

inline QMap<QByteArray, QByteArray> readInfo(const QString &infoPath)
{
    const QList<QByteArray> lines = RawFiles::readFile(FileName::encode(infoPath)).split('\n');
    QMap<QByteArray, QByteArray> values;
    if (lines.value(0) != "[Trash Info]")
        return values;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

inline QByteArray lastName(const QString &path)
{
    const QByteArray bytes = FileName::encode(path);
    return bytes.mid(bytes.lastIndexOf('/') + 1);
}

inline QString parentOf(const QString &path)
{
    return path.left(path.lastIndexOf('/'));
}

inline QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

inline QByteArray uid()
{
    return QByteArray::number(qulonglong(::getuid()));
}

// The checks every successful move shares: where the item went and what its .trashinfo says.
inline void verifyTrashed(const TrashOutcome &outcome, const QByteArray &original, const QString &trashRoot,
                          const QByteArray &pathValue, const QMap<QByteArray, QByteArray> &before)
{
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(outcome.errorCode, 0);
    QVERIFY(!RawFiles::exists(original));
    QCOMPARE(parentOf(outcome.trashedPath), trashRoot + QStringLiteral("/files"));
    QCOMPARE(RawFiles::snapshot(FileName::encode(outcome.trashedPath)), before);
    QCOMPARE(outcome.infoPath, trashRoot + QStringLiteral("/info/") + outcome.trashedPath.section('/', -1)
                     + QStringLiteral(".trashinfo"));

    const auto info = readInfo(outcome.infoPath);
    const QByteArray encoded = info.value("Path");
    // Only unreserved characters, "/" and escapes: no space, quote, "%" or raw byte left as it was.
    static const QRegularExpression encodedPath(QStringLiteral("^[A-Za-z0-9._~/%-]+$"));
    QVERIFY2(encodedPath.match(QString::fromLatin1(encoded)).hasMatch(), encoded.constData());
    QCOMPARE(QByteArray::fromPercentEncoding(encoded), pathValue);
    const QDateTime deleted = QDateTime::fromString(QString::fromLatin1(info.value("DeletionDate")),
                                                    QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QVERIFY(deleted.isValid());
    QVERIFY(qAbs(deleted.secsTo(QDateTime::currentDateTime())) < 3600);
}

} // namespace TrashFixture
