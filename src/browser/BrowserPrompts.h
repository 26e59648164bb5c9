#pragma once

// The File Browser's New Folder and Rename prompts: whether each is open and the name typed in it. Owned by the
// page's model, which does the file operations and says what changed; GUI thread.

#include "foundation/FileItem.h"

#include <QString>

class BrowserPrompts
{
public:
    bool showNewFolder() const { return m_showNewFolder; }
    const QString &newFolderName() const { return m_newFolderName; }
    // False when the name is the one there.
    bool setNewFolderName(const QString &name);
    // Opens the prompt with an empty name.
    void openNewFolder();
    // Cancel empties the name; any button closes the prompt.
    void cancelNewFolder();
    // Closes the prompt, empties the name, and gives the name typed without the blanks at either end.
    QString takeNewFolderName();

    bool showRename() const { return m_showRename; }
    const QString &renameFrom() const { return m_renameFrom; }
    const QString &renameTo() const { return m_renameTo; }
    // False when the name is the one there.
    bool setRenameTo(const QString &name);
    void beginRename(const FileItem &item);
    // Cancel keeps renameFrom and renameTo.
    void cancelRename();
    // Closes the prompt and gives the name typed without the blanks at either end.
    QString takeRenameTo();

private:
    bool m_showNewFolder = false;
    QString m_newFolderName;
    bool m_showRename = false;
    QString m_renameFrom;
    QString m_renameTo;
};
