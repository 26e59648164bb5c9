#pragma once

// One recorded file-changing action (an uninstall, a duplicate deletion, a cleanup or an organizer run).
// A plain value: copied freely between threads; equal only when every field is equal.

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class HistoryEntry
{
public:
    // In the order the history sheet shows its filter chips.
    enum class Kind { Uninstall, DuplicateDelete, Cleanup, Organize, GhostClean, Undo };

    QUuid id;
    QDateTime timestamp;
    Kind kind = Kind::Uninstall;
    QString title;
    QStringList paths;
    qint64 bytesAffected = 0;
    bool success = false;
    std::optional<QString> detail;

    // A new entry as writers build it: a fresh random id and the current time.
    static HistoryEntry make(Kind kind, const QString &title, const QStringList &paths, qint64 bytesAffected,
                             bool success, const std::optional<QString> &detail = std::nullopt);

    static QList<Kind> allKinds();
    // The kind's text in the history file ("uninstall", "duplicateDelete", ...).
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &text);

    bool operator==(const HistoryEntry &other) const = default;
};

size_t qHash(const HistoryEntry &entry, size_t seed = 0);
