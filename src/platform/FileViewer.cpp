/*
 * Hands out the file viewer: a replacement set through setInstance when there is one, else a
 * FreedesktopFileViewer made once and never freed.
 */
#include "FileViewer.h"

#include "FreedesktopFileViewer.h"

#include <atomic>

namespace {
std::atomic<FileViewer *> s_fileViewerReplacement{nullptr};
} // namespace

FileViewer &FileViewer::instance()
{
    if (FileViewer *replacement = s_fileViewerReplacement.load())
        return *replacement;
    static FileViewer *const desktop = new FreedesktopFileViewer;
    return *desktop;
}

void FileViewer::setInstance(FileViewer *replacement)
{
    s_fileViewerReplacement.store(replacement);
}
