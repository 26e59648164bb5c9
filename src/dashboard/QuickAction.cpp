/*
 * Holds the quick actions and the table from action name to page key; both are function-local
 * statics, built on the first call and shared after that.
 */
#include "QuickAction.h"

const QList<QuickAction> &QuickAction::defaultList()
{
    // Ids come from QUuid::createUuid() when the list is first built, so they stay fixed within a
    // run but change between runs.
    static const QList<QuickAction> list{
        {QUuid::createUuid(), QStringLiteral("Clean Caches"), QStringLiteral("trash.fill")},
        {QUuid::createUuid(), QStringLiteral("Large Files"), QStringLiteral("cube.fill")},
        {QUuid::createUuid(), QStringLiteral("Empty Folders"), QStringLiteral("folder.badge.minus")},
        {QUuid::createUuid(), QStringLiteral("Bulk Rename"), QStringLiteral("textformat.abc")},
        {QUuid::createUuid(), QStringLiteral("Auto Organize"), QStringLiteral("folder.badge.gearshape")},
        {QUuid::createUuid(), QStringLiteral("Old Downloads"), QStringLiteral("arrow.down.circle.fill")},
    };
    return list;
}

QString QuickAction::pageKey(const QString &name)
{
    // Names outside defaultList() also map here, and keys repeat: Clean Caches and Old Downloads
    // both give cleanup.
    static const QList<QPair<QString, QString>> pages{
        {QStringLiteral("Clean Caches"), QStringLiteral("cleanup")},
        {QStringLiteral("Large Files"), QStringLiteral("diskAnalyzer")},
        {QStringLiteral("Empty Folders"), QStringLiteral("cleanup")},
        {QStringLiteral("Bulk Rename"), QStringLiteral("bulkRename")},
        {QStringLiteral("Auto Organize"), QStringLiteral("organizer")},
        {QStringLiteral("Old Downloads"), QStringLiteral("cleanup")},
        {QStringLiteral("Find Duplicates"), QStringLiteral("duplicates")},
        {QStringLiteral("Analyze Disk"), QStringLiteral("diskAnalyzer")},
    };
    // Canonically equivalent names match.
    const QString normalized = name.normalized(QString::NormalizationForm_C);
    // The match is exact and case-sensitive; a name with no entry falls through to an empty
    // string.
    for (const auto &[actionName, key] : pages) {
        if (normalized == actionName)
            return key;
    }
    return {};
}
