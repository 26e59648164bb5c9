/*
 * Shows a modal, non-native folder dialog set up from a FolderPickerRequest and answers the chosen
 * folder's path, or an empty string when the dialog is not accepted.
 */
#include "DialogFolderPicker.h"

#include "platform/FileDialogReturn.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFileDialog>

QString DialogFolderPicker::chooseFolder(QWidget *parent, const FolderPickerRequest &request)
{
    const QString start = request.startFolder.isEmpty() ? LocalFiles::homePath() : request.startFolder;
    QFileDialog dialog(parent, request.title, start);
    dialog.setFileMode(QFileDialog::Directory);
    QFileDialog::Options options = QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog;
    // Without canCreateFolders the dialog is read-only.
    if (!request.canCreateFolders)
        options |= QFileDialog::ReadOnly;
    dialog.setOptions(options);
    // Hidden folders and drives are shown; "." and ".." are not.
    dialog.setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Drives);
    if (!request.acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    const int answer = dialog.exec();
    // settle runs before the answer is checked, so it also runs on a cancel.
    FileDialogReturn::settle(dialog, parent);
    if (answer != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}
