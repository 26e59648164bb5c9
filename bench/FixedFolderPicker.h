#pragma once

// A folder chooser that answers every request with one folder, as a user choosing it would.

#include "platform/FolderPicker.h"

#include <QString>

class FixedFolderPicker : public FolderPicker
{
public:
    explicit FixedFolderPicker(const QString &folder)
        : m_folder(folder)
    {
    }
    QString chooseFolder(QWidget *, const FolderPickerRequest &) override { return m_folder; }

private:
    QString m_folder;
};
