#pragma once

// The one folder chooser every page uses. instance() shows a non-native QFileDialog (folders only,
// hidden folders shown); tests and the screenshot tool install a replacement that answers at once.
// GUI thread only.

#include <QString>

class QWidget;

struct FolderPickerRequest {
    QString title;       // the panel's message
    QString startFolder; // empty: home
    QString acceptLabel; // empty: the dialog's own
    bool canCreateFolders = false;
};

class FolderPicker
{
public:
    virtual ~FolderPicker() = default;

    // The chosen folder, or an empty text when the panel was cancelled.
    virtual QString chooseFolder(QWidget *parent, const FolderPickerRequest &request) = 0;

    static FolderPicker &instance();
    // For tests and the screenshot tool; nullptr restores the dialog.
    static void setInstance(FolderPicker *replacement);
};
