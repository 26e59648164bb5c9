#include "apps/UninstallResult.h"

#include "foundation/FormatBytes.h"
#include "platform/PlatformText.h"

QString UninstallResult::title() const
{
    return success ? appName + QStringLiteral(" cleaned") : QStringLiteral("Failed: ") + appName;
}

QString UninstallResult::detail() const
{
    if (success)
        return QStringLiteral("%1 items moved to Trash \u00b7 %2 freed").arg(removedCount).arg(formatBytes(freedSize));
    return error.value_or(QStringLiteral("Unknown error"));
}

QString UninstallResult::retryText()
{
    return QStringLiteral("Retry with password");
}

QString UninstallResult::retryHelpText()
{
    return PlatformText::adminPromptText();
}

QString UninstallResult::revealText()
{
    return QStringLiteral("Reveal in ") + PlatformText::fileManagerName();
}

QString UninstallResult::revealHelpText()
{
    return QStringLiteral("Open the app in %1 so you can drag it to the Trash manually.")
        .arg(PlatformText::fileManagerName());
}
