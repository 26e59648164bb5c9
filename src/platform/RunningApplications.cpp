/*
 * Holds the shared helpers: bundlePaths passes each of executables() through bundlePathOf and
 * drops those with no bundle. instance() gives the test replacement when one is set, otherwise one
 * static ProcRunningApplications; the replacement pointer is atomic, so any thread reads it
 * without a lock.
 */
#include "platform/RunningApplications.h"

#include "platform/DesktopEntry.h"
#include "platform/ProcRunningApplications.h"

#include <atomic>

namespace {

std::atomic<RunningApplications *> s_runningApplicationsReplacement{nullptr};

} // namespace

QStringList RunningApplications::bundlePaths()
{
    QStringList bundles;
    for (const QString &executable : executables()) {
        const QString bundle = bundlePathOf(executable);
        if (!bundle.isEmpty())
            bundles.append(bundle);
    }
    return bundles;
}

QString RunningApplications::bundlePathOf(const QString &executablePath)
{
    const QStringList parts = executablePath.split(u'/');
    // Going from the last component back picks the innermost bundle: "/A.app/Contents/B.app/x"
    // gives "/A.app/Contents/B.app". The empty first part of an absolute path keeps the joined
    // result starting with "/".
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        if (parts.at(i).endsWith(QLatin1String(".app")))
            return parts.mid(0, i + 1).join(u'/');
    }
    return {};
}

QString RunningApplications::flatpakIdOf(const QByteArray &flatpakInfo)
{
    const std::optional<DesktopEntry> application = DesktopEntry::parse(flatpakInfo, "Application");
    // Surrounding white space is trimmed from the name.
    return application ? application->value(QStringLiteral("name")).trimmed() : QString();
}

RunningApplications &RunningApplications::instance()
{
    if (RunningApplications *replacement = s_runningApplicationsReplacement.load())
        return *replacement;
    static ProcRunningApplications reader;
    return reader;
}

void RunningApplications::setInstance(RunningApplications *replacement)
{
    s_runningApplicationsReplacement.store(replacement);
}
