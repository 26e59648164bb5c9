/*
 * Builds whole files from a group's compact entries only when asked, each path being folderPrefix
 * followed by the entry's name.
 */
#include "PreviewGroup.h"

FileItem PreviewGroup::file(qsizetype index) const
{
    const Entry &entry = entries.at(index);
    return entry.listed.item(folderPrefix + entry.listed.name, idOf(entry.order));
}

QList<FileItem> PreviewGroup::files() const
{
    QList<FileItem> whole;
    whole.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        whole.append(file(i));
    return whole;
}

QUuid PreviewGroup::idOf(quint32 order) const
{
    QUuid id = idBase;
    // Only data1 carries the order: order 7 gives idBase with data1 set to 7, on every call.
    id.data1 = order;
    return id;
}

QString PreviewGroup::prefixOf(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}
