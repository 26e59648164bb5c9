#include "FileSavePicker.h"

#include <QDir>
#include <QFileDialog>

namespace {

class DialogFileSavePicker : public FileSavePicker
{
public:
    QString chooseFile(QWidget *parent, const FileSaveRequest &request) override
    {
        return QFileDialog::getSaveFileName(parent, request.title, QDir::home().filePath(request.suggestedName),
                                            request.filter);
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
