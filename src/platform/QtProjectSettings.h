#pragma once

// Qt's own settings file ("QtProject.conf": the file dialogs' last folder, sidebar and view) is replaced by Qt
// through QSaveFile, which on a full disk renames an empty file over it. It is not kept: Qt's user settings are
// pointed at a place where no file can be made (what a dialog keeps lasts for the session, in memory), its system
// files are not read either (a FIFO there would hold a dialog up), and the file earlier versions kept beside the
// program's settings goes. GUI thread, before the first dialog.

#include <QString>

class QtProjectSettings
{
public:
    // programConfigFolder: where earlier versions kept the file ($XDG_CONFIG_HOME/Quillmere).
    static void keepNowhere(const QString &programConfigFolder);
};
