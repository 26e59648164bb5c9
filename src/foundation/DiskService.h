#pragma once

// The program's one disk service: folder sizes measured by `du` under cancellable probes, and the
// start-up volume's usage. Lives on the GUI thread for the whole process; duSize blocks its caller and
// is only called from workers. Running probes are kept in ProcessRegistry, by context and job token.

#include "foundation/DiskUsage.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class DiskService : public QObject
{
    Q_OBJECT

public:
    // The kind of work a probe belongs to, so a stop button ends only its own probes.
    enum class ProbeContext { Generic, Storage, LargestDirs };
    Q_ENUM(ProbeContext)

    static DiskService &shared();

    // Allocated bytes under path ("du -sk" × 1024); 0 on any failure or when the probe is cancelled.
    // Blocks until `du` has ended. job is a ProcessRegistry token, 0 for none.
    qint64 duSize(const QString &path, ProbeContext context, quint64 job = 0);

    // Terminates the running probes of context, or of every context when none is given; does not wait.
    void cancelProbes(std::optional<ProbeContext> context = std::nullopt);
    // Terminates only the probes of one job and keeps its later probes from starting (job 0: the whole context).
    void cancelProbes(ProbeContext context, quint64 job);

    // The volume of "/"; never fails: unreadable statistics give 0, 0, 0 and "Unknown". Any thread.
    static DiskUsage currentDiskUsage();
    static DiskUsage diskUsage(const QString &path);

    // The ProcessRegistry context a probe of this kind runs under.
    static QString probeContextName(ProbeContext context);
    // The digits before the first tab of `du -sk` output, × 1024; 0 for anything else.
    static qint64 parseDuOutput(const QByteArray &output);

private:
    DiskService();
};
