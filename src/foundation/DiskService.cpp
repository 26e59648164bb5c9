#include "DiskService.h"

#include "platform/PlatformText.h"
#include "platform/ProcessRegistry.h"
#include "platform/ProcessRunner.h"
#include "platform/Volume.h"

#include <QCoreApplication>
#include <QThread>

DiskService::DiskService() = default;

DiskService &DiskService::shared()
{
    static DiskService *service = [] {
        auto *created = new DiskService;
        // Workers may be first to ask (a tree scan's probe); the service still belongs to the GUI thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *service;
}

qint64 DiskService::duSize(const QString &path, ProbeContext context, quint64 job)
{
    const ProcessResult result = ProcessRunner::instance().run(
        QStringLiteral("/usr/bin/du"), {QStringLiteral("-sk"), path}, ProcessTag{probeContextName(context), job});
    // A terminated probe gives 0 even if it wrote something before the signal.
    if (!result.started || result.crashed)
        return 0;
    return parseDuOutput(result.output);
}

void DiskService::cancelProbes(std::optional<ProbeContext> context)
{
    if (context) {
        ProcessRegistry::instance().terminate(probeContextName(*context));
        return;
    }
    for (ProbeContext each : {ProbeContext::Generic, ProbeContext::Storage, ProbeContext::LargestDirs})
        ProcessRegistry::instance().terminate(probeContextName(each));
}

void DiskService::cancelProbes(ProbeContext context, quint64 job)
{
    ProcessRegistry::instance().terminate(probeContextName(context), job);
}

DiskUsage DiskService::currentDiskUsage()
{
    return diskUsage(QStringLiteral("/"));
}

DiskUsage DiskService::diskUsage(const QString &path)
{
    const std::optional<VolumeSpace> space = Volume::space(path);
    if (!space)
        return DiskUsage{0, 0, 0, QStringLiteral("Unknown")};
    QString name = Volume::label(path);
    if (name.isEmpty())
        name = PlatformText::systemDiskName();
    return DiskUsage{space->total, space->total - space->available, space->available, name};
}

QString DiskService::probeContextName(ProbeContext context)
{
    switch (context) {
    case ProbeContext::Generic:
        return QStringLiteral("DiskService.generic");
    case ProbeContext::Storage:
        return QStringLiteral("DiskService.storage");
    case ProbeContext::LargestDirs:
        return QStringLiteral("DiskService.largestDirs");
    }
    return {};
}

qint64 DiskService::parseDuOutput(const QByteArray &output)
{
    // Bytes, not text: the path after the tab may be any bytes at all.
    const qsizetype tab = output.indexOf('\t');
    const QByteArray field = tab < 0 ? output : output.left(tab);
    const qsizetype digitsFrom = field.startsWith('+') || field.startsWith('-') ? 1 : 0;
    if (field.size() == digitsFrom)
        return 0;
    for (qsizetype i = digitsFrom; i < field.size(); ++i) {
        if (field.at(i) < '0' || field.at(i) > '9')
            return 0;
    }
    bool ok = false;
    const qint64 kilobytes = field.toLongLong(&ok);
    if (!ok)
        return 0;
    qint64 bytes = 0;
    if (__builtin_mul_overflow(kilobytes, qint64(1024), &bytes))
        return 0;
    return bytes;
}
