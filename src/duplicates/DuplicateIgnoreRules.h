#pragma once

// The ignore rules in force below one scan root. An entry starting with "/" is a path rule: it matches
// that folder and every folder below it. Any other entry is a name rule: it matches a folder with
// exactly that last component. Texts compare case-sensitively, up to canonical equivalence; nothing
// else is normalised. A plain value, safe to copy to a worker.

#include <QSet>
#include <QString>
#include <QStringList>

class DuplicateIgnoreRules
{
public:
    DuplicateIgnoreRules() = default;
    // The entries less every path rule that equals root or has root inside it, so a root inside an
    // ignored folder is walked in full; name rules always stay.
    DuplicateIgnoreRules(const QStringList &entries, const QString &root);

    bool isEmpty() const { return m_pathRules.isEmpty() && m_nameRules.isEmpty(); }
    // name is the folder's last path component.
    bool matches(const QString &folderPath, const QString &name) const;

private:
    QStringList m_pathRules; // canonical (NFC) forms
    QSet<QString> m_nameRules;
};
