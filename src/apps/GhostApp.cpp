/*
 * Works out a ghost group's figures from its files, scanning the list once per call: the
 * saturating size sum, the distinct sorted categories, one category's files, and the automatic
 * tick of every file.
 */
#include "apps/GhostApp.h"

#include "apps/SaturatingSum.h"

#include <algorithm>

qint64 GhostApp::totalSize() const
{
    qint64 total = 0;
    for (const AssociatedFile &file : files)
        total = saturatingAdd(total, file.size);
    return total;
}

// Keeps each category at its first appearance, then sorts by QString order, which is
// case-sensitive: files in "Logs", "Caches", "Logs" give ["Caches", "Logs"].
QStringList GhostApp::sortedCategories() const
{
    QStringList categories;
    for (const AssociatedFile &file : files) {
        if (!categories.contains(file.category))
            categories.append(file.category);
    }
    std::sort(categories.begin(), categories.end());
    return categories;
}

QList<AssociatedFile> GhostApp::filesInCategory(const QString &category) const
{
    QList<AssociatedFile> found;
    for (const AssociatedFile &file : files) {
        if (file.category == category)
            found.append(file);
    }
    return found;
}

void GhostApp::tickFilesWhenTicked()
{
    // Leaves a partial choice the user made alone: nothing changes while the group is unticked or
    // any file is already ticked.
    if (!selected || std::any_of(files.cbegin(), files.cend(), [](const AssociatedFile &file) { return file.selected; }))
        return;
    for (AssociatedFile &file : files)
        file.selected = true;
}
