#pragma once

// FolderPicker over a modal, non-native QFileDialog.

#include "platform/FolderPicker.h"

class DialogFolderPicker : public FolderPicker
{
public:
    QString chooseFolder(QWidget *parent, const FolderPickerRequest &request) override;
};
