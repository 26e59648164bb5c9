/*
 * Builds history entries stamped with a fresh id and the current UTC time, maps each kind to its
 * text in the history file and back, and hashes an entry over every field. kindFromRawValue finds
 * a kind by trying each one from allKinds through rawValue, so a new kind must appear in both.
 */
#include "HistoryEntry.h"

HistoryEntry HistoryEntry::make(Kind kind, const QString &title, const QStringList &paths, qint64 bytesAffected,
                                bool success, const std::optional<QString> &detail)
{
    HistoryEntry entry;
    // A random id keeps two entries built from the same arguments unequal under the field-by-field
    // operator==.
    entry.id = QUuid::createUuid();
    entry.timestamp = QDateTime::currentDateTimeUtc();
    entry.kind = kind;
    entry.title = title;
    entry.paths = paths;
    entry.bytesAffected = bytesAffected;
    entry.success = success;
    entry.detail = detail;
    return entry;
}

QList<HistoryEntry::Kind> HistoryEntry::allKinds()
{
    return {Kind::Uninstall, Kind::DuplicateDelete, Kind::Cleanup, Kind::Organize, Kind::GhostClean, Kind::Undo};
}

QString HistoryEntry::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::Uninstall:
        return QStringLiteral("uninstall");
    case Kind::DuplicateDelete:
        return QStringLiteral("duplicateDelete");
    case Kind::Cleanup:
        return QStringLiteral("cleanup");
    case Kind::Organize:
        return QStringLiteral("organize");
    case Kind::GhostClean:
        return QStringLiteral("ghostClean");
    case Kind::Undo:
        return QStringLiteral("undo");
    }
    return {};
}

std::optional<HistoryEntry::Kind> HistoryEntry::kindFromRawValue(const QString &text)
{
    // A linear match, case included: "Cleanup" or an unknown text gives nullopt.
    for (Kind kind : allKinds()) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

size_t qHash(const HistoryEntry &entry, size_t seed)
{
    // Hashing has_value() as well as the text keeps an absent detail apart from an empty one, as
    // operator== does.
    return qHashMulti(seed, entry.id, entry.timestamp, int(entry.kind), entry.title, entry.paths,
                      entry.bytesAffected, entry.success, entry.detail.has_value(),
                      entry.detail.value_or(QString()));
}
