/*
 * Gives fixed English labels for platform-facing texts: shortcuts are rendered in the desktop's
 * native form and the OS name comes from SystemInfo.
 */
#include "PlatformText.h"

#include "SystemInfo.h"

QString PlatformText::shortcutText(const QKeySequence &shortcut)
{
    // NativeText uses the platform's own modifier names, not the portable form.
    return shortcut.toString(QKeySequence::NativeText);
}

QString PlatformText::fileManagerName()
{
    return QStringLiteral("File Manager");
}

QString PlatformText::systemDiskName()
{
    return QStringLiteral("System Disk");
}

QString PlatformText::computerWord()
{
    return QStringLiteral("computer");
}

QString PlatformText::computerModelLabel()
{
    return QStringLiteral("Computer model: ");
}

QString PlatformText::osName()
{
    const QString name = SystemInfo::instance().osName();
    // An empty name from SystemInfo falls back to "Linux".
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

QString PlatformText::adminPromptText()
{
    return QStringLiteral("The system will prompt for your administrator password and remove the "
                          "app with elevated privileges.");
}

QString PlatformText::systemSettingsName()
{
    return QStringLiteral("System Settings");
}

QString PlatformText::fullDiskAccessPaneName()
{
    return QStringLiteral("Privacy & Security → Full Disk Access");
}
