#pragma once

// The texts that name the platform the program runs on, in one table.

#include <QKeySequence>
#include <QString>

class PlatformText
{
public:
    PlatformText() = delete;

    // As the desktop writes shortcuts, e.g. "Ctrl+K".
    static QString shortcutText(const QKeySequence &shortcut);
    static QString fileManagerName();
    // The name shown for a volume that has none.
    static QString systemDiskName();
    static QString computerWord();
    static QString computerModelLabel();
    // The distribution's name, "Linux" when it gives none.
    static QString osName();
    // Explains the password prompt before an action that needs administrator rights.
    static QString adminPromptText();
    static QString systemSettingsName();
    static QString fullDiskAccessPaneName();
};
