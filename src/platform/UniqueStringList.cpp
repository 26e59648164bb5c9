/*
 * Adds each non-empty text once, checking the set before appending, so list and set always hold
 * the same texts.
 */
#include "UniqueStringList.h"

UniqueStringList::UniqueStringList(const QStringList &texts)
{
    add(texts);
}

bool UniqueStringList::add(const QString &text)
{
    if (text.isEmpty() || m_seen.contains(text))
        return false;
    m_seen.insert(text);
    m_list.append(text);
    return true;
}

void UniqueStringList::add(const QStringList &texts)
{
    for (const QString &text : texts)
        add(text);
}
