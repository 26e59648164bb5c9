/*
 * Returns the installed replacement when there is one, else a single dialog picker built on first
 * use.
 */
#include "FolderPicker.h"

#include "platform/DialogFolderPicker.h"

namespace {
FolderPicker *g_replacement = nullptr;
}

FolderPicker &FolderPicker::instance()
{
    static DialogFolderPicker dialog;
    return g_replacement ? *g_replacement : dialog;
}

void FolderPicker::setInstance(FolderPicker *replacement)
{
    g_replacement = replacement;
}
