#pragma once

// One organizer rule: which loose files it takes and the folder they go to. A plain value, copied
// between the page state, the preview and the worker; told apart only by id. Safe from any thread.

#include "foundation/FileItem.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class KnownFolders;

class OrganizerRule
{
public:
    enum class MatchType { Extension, NameContains, NamePrefix, SizeGreaterThan, OlderThan };

    QUuid id;
    QString name;
    bool enabled = true;
    MatchType matchType = MatchType::Extension;
    QString matchValue;
    QString destination;
    QString icon;
    QColor color;

    static QList<MatchType> allMatchTypes();
    // The raw value, also the title the page shows ("File Extension", ...).
    static QString title(MatchType type);
    static std::optional<MatchType> matchTypeFromTitle(const QString &title);

    // The six built-in rules with their destinations in the given home's user folders. The ids are
    // made once per process, so every copy of the table names the same rules.
    static QList<OrganizerRule> defaultRules(const KnownFolders &folders);
    static QList<OrganizerRule> defaultRules();

    // Reads only name, size and modified of the file; enabled and isDirectory are the caller's concern.
    bool matches(const FileItem &file) const;
    bool matches(const FileItem &file, const QDateTime &now) const;

    // The name up to the first " → ", or the whole name.
    QString shortName() const;

    // Sign and digits only; anything else, or a number past 64 bits, is 0.
    static qint64 parseWholeNumber(const QString &text);
};
