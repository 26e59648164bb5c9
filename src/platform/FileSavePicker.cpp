/*
 * Gives out the dialog picker, or the replacement that setInstance installed if one is set when
 * instance() is called.
 */
#include "FileSavePicker.h"

#include "platform/FileDialogReturn.h"

#include <QDir>
#include <QFileDialog>

namespace {

class DialogFileSavePicker : public FileSavePicker
{
public:
    QString chooseFile(QWidget *parent, const FileSaveRequest &request) override
    {
        QFileDialog dialog(parent, request.title, QDir::home().filePath(request.suggestedName), request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        const int answer = dialog.exec();
        // Runs right after exec(), whatever the answer, so parent's window gets the keyboard back
        // before anything else happens.
        FileDialogReturn::settle(dialog, parent);
        const QStringList chosen = dialog.selectedFiles();
        // A cancelled dialog, or an accepted one with no file, gives an empty text.
        return answer == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString();
    }
};

FileSavePicker *g_replacement = nullptr;

} // namespace

FileSavePicker &FileSavePicker::instance()
{
    static DialogFileSavePicker dialog;
    return g_replacement ? *g_replacement : dialog;
}

void FileSavePicker::setInstance(FileSavePicker *replacement)
{
    g_replacement = replacement;
}
