#pragma once

// Texts in the order they were first added, each once, however many: a set beside the list answers whether a text
// is there, so adding n texts costs n look-ups, never n walks of the list. Empty texts are left out. A plain value.

#include <QSet>
#include <QString>
#include <QStringList>

class UniqueStringList
{
public:
    UniqueStringList() = default;
    // texts' first occurrences, in order.
    explicit UniqueStringList(const QStringList &texts);

    // False when text is empty or already there.
    bool add(const QString &text);
    void add(const QStringList &texts);
    bool contains(const QString &text) const { return m_seen.contains(text); }

    const QStringList &list() const { return m_list; }

private:
    QStringList m_list;
    QSet<QString> m_seen;
};
