#pragma once

// What the File Browser does to items on the user's word: create a folder, rename, move to the Trash. Each
// goes through FileSystemService and returns the text of the alert to show when it failed, nothing when it
// worked; the names in it are in their display form, one line each. Any thread; a batch of moves belongs on
// a worker.

#include "platform/ItemIdentity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RunControl;

class FileItemActions
{
public:
    static constexpr int MaxListedTrashFailures = 5;

    FileItemActions() = delete;

    // A name as typed, without the spaces and tabs at either end. A line break is kept and left for the
    // file system to judge.
    static QString typedName(const QString &text);
    static std::optional<QString> createFolder(const QString &folder, const QString &name);
    static std::optional<QString> rename(const QString &path, const QString &name);
    // expected: the item as listed; the Trash then takes only that very item. replaced, when given, tells whether
    // the Trash refused it because another item is at the path now.
    static std::optional<QString> moveToTrash(const QString &path,
                                              const std::optional<ItemIdentity> &expected = std::nullopt,
                                              bool *replaced = nullptr);
    // One by one in the order given, each whatever became of the others; the alert names the first
    // MaxListedTrashFailures failures and counts the rest. Given a control, it counts there the items tried and stops
    // before the next item once asked: the items left stay where they are and count as no failure.
    // expected: the items as listed, by index (none past its end). moved, when given, counts the items that went.
    static std::optional<QString> moveAllToTrash(const QStringList &paths,
                                                 const QList<std::optional<ItemIdentity>> &expected = {},
                                                 RunControl *control = nullptr, qint64 *moved = nullptr);
};
