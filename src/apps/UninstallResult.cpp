/*
 * Builds the result banner's title and detail from an UninstallResult's counts, size and error,
 * and the fixed labels and help texts for its retry and reveal actions, taking the file manager's
 * name and the admin prompt from PlatformText.
 */
#include "apps/UninstallResult.h"

#include "foundation/DisplayName.h"
#include "foundation/FileRun.h"
#include "foundation/FormatBytes.h"
#include "platform/PlatformText.h"

QString UninstallResult::title() const
{
    const QString name = DisplayName::of(appName);
    return success ? name + QStringLiteral(" cleaned") : QStringLiteral("Failed: ") + name;
}

QString UninstallResult::detail() const
{
    if (success) {
        // Flatpak apps are counted in removedCount but were uninstalled rather than moved, so they
        // are taken out of the count: 5 removed with 2 through Flatpak reads "3 items moved to
        // Trash".
        QString moved = QStringLiteral("%1 items moved to Trash \u00b7 ").arg(removedCount - flatpakCount);
        if (goneCount > 0)
            moved += FileRun::goneDetail(goneCount) + QStringLiteral(" \u00b7 ");
        moved += QStringLiteral("%1 freed").arg(formatBytes(freedSize));
        if (flatpakCount < 1)
            return moved;
        // With flatpakCount 2 the lead reads "2 apps uninstalled with Flatpak · ", and with 1 it
        // drops the s.
        return QStringLiteral("%1 app%2 uninstalled with Flatpak \u00b7 ")
                   .arg(flatpakCount)
                   .arg(flatpakCount == 1 ? QString() : QStringLiteral("s"))
            + moved;
    }
    return DisplayName::of(error.value_or(QStringLiteral("Unknown error")));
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
