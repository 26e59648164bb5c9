/*
 * Holds each prompt's open flag and typed text. The take methods close a prompt and return its
 * text passed through FileItemActions::typedName.
 */
#include "BrowserPrompts.h"

#include "browser/FileItemActions.h"

bool BrowserPrompts::setNewFolderName(const QString &name)
{
    if (m_newFolderName == name)
        return false;
    m_newFolderName = name;
    return true;
}

void BrowserPrompts::openNewFolder()
{
    m_newFolderName.clear();
    m_showNewFolder = true;
}

void BrowserPrompts::cancelNewFolder()
{
    m_newFolderName.clear();
    m_showNewFolder = false;
}

QString BrowserPrompts::takeNewFolderName()
{
    // The name is read before the field is emptied, so the next open starts blank.
    const QString name = FileItemActions::typedName(m_newFolderName);
    m_newFolderName.clear();
    m_showNewFolder = false;
    return name;
}

bool BrowserPrompts::setRenameTo(const QString &name)
{
    if (m_renameTo == name)
        return false;
    m_renameTo = name;
    return true;
}

void BrowserPrompts::beginRename(const FileItem &item)
{
    // The path is kept as the item to rename, and the field starts from the item's current name.
    m_renameFrom = item.path;
    m_renameTo = item.name;
    m_showRename = true;
}

void BrowserPrompts::cancelRename()
{
    m_showRename = false;
}

QString BrowserPrompts::takeRenameTo()
{
    m_showRename = false;
    // Unlike the New Folder name, the typed text stays in m_renameTo after this.
    return FileItemActions::typedName(m_renameTo);
}
