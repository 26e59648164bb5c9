#pragma once

// The one "save as" chooser: instance() shows a QFileDialog save panel; tests and the screenshot tool
// install a replacement that answers at once. GUI thread only.

#include <QString>

class QWidget;

struct FileSaveRequest {
    QString title;
    QString suggestedName; // in the home folder
    QString filter;        // e.g. "CSV (*.csv)"
};

class FileSavePicker
{
public:
    virtual ~FileSavePicker() = default;

    // The chosen file path, or an empty text when the panel was cancelled.
    virtual QString chooseFile(QWidget *parent, const FileSaveRequest &request) = 0;

    static FileSavePicker &instance();
    // Not owned; nullptr restores the dialog.
    static void setInstance(FileSavePicker *replacement);
};
