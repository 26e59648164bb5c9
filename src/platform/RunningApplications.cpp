#include "platform/RunningApplications.h"

#include "platform/ProcRunningApplications.h"

#include <atomic>

namespace {

std::atomic<RunningApplications *> s_replacement{nullptr};

} // namespace

QString RunningApplications::bundlePathOf(const QString &executablePath)
{
    const QStringList parts = executablePath.split(u'/');
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        if (parts.at(i).endsWith(QLatin1String(".app")))
            return parts.mid(0, i + 1).join(u'/');
    }
    return {};
}

RunningApplications &RunningApplications::instance()
{
    if (RunningApplications *replacement = s_replacement.load())
        return *replacement;
    static ProcRunningApplications reader;
    return reader;
}

void RunningApplications::setInstance(RunningApplications *replacement)
{
    s_replacement.store(replacement);
}
