#pragma once

// Shows files to the user outside the program: selected in the file manager, or opened in their
// default application. GUI thread only.

#include <QStringList>

class FileViewer
{
public:
    virtual ~FileViewer() = default;

    // Opens a file-manager window with the items selected. Returns at once; with no file manager to
    // answer, the folder holding the first item is opened instead.
    virtual void revealAndSelect(const QStringList &paths) = 0;
    // False when no application took the file.
    virtual bool openWithDefaultApp(const QString &path) = 0;

    static FileViewer &instance();
    // Not owned; nullptr restores the desktop's own.
    static void setInstance(FileViewer *replacement);
};
