/*
 * Sorts ignore entries into a set of name rules and a list of path rules, both in NFC form, and
 * tests a folder against them, name rules first.
 */
#include "DuplicateIgnoreRules.h"

namespace {

// Canonically equivalent texts (a precomposed letter or letter plus combining mark) compare equal.
QString canonical(const QString &text)
{
    for (const QChar character : text) {
        // Pure ASCII text is already NFC, so only text with a non-ASCII character pays for
        // normalisation.
        if (character.unicode() >= 0x80)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    // "/a/b" is at or below "/a", and so is "/a" itself, but "/ab" is not: the next character must
    // be a slash.
    return path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == u'/');
}

} // namespace

DuplicateIgnoreRules::DuplicateIgnoreRules(const QStringList &entries, const QString &root)
{
    const QString canonicalRoot = canonical(root);
    for (const QString &entry : entries) {
        const QString rule = canonical(entry);
        if (!rule.startsWith(u'/')) {
            m_nameRules.insert(rule);
            continue;
        }
        // A path rule is dropped when the root is that folder or lies below it.
        if (!isAtOrBelow(canonicalRoot, rule))
            m_pathRules.append(rule);
    }
}

bool DuplicateIgnoreRules::matches(const QString &folderPath, const QString &name) const
{
    if (isEmpty())
        return false;
    if (!m_nameRules.isEmpty() && m_nameRules.contains(canonical(name)))
        return true;
    if (m_pathRules.isEmpty())
        return false;
    const QString path = canonical(folderPath);
    for (const QString &rule : m_pathRules) {
        if (isAtOrBelow(path, rule))
            return true;
    }
    return false;
}
