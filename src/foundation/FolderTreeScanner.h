#pragma once

// Builds one FileEntry tree: folders above the depth limit are listed, folders at the limit are measured
// by the size probe, a few at a time on borrowed threads of the blocking pool. Runs on the caller's thread
// (a worker) and blocks it for the whole scan. The result does not depend on how many probes ran at once.

#include "foundation/FileEntry.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class FolderTreeScanner
{
public:
    // Gives the size of the folder at path; called from several threads at once.
    using SizeProbe = std::function<qint64(const QString &path)>;
    // Gives, in one go, the sizes of the subfolders of parents that it can vouch are exactly what SizeProbe
    // would give; the folders it leaves out are measured one by one.
    using BatchProbe = std::function<QHash<QString, qint64>(const QStringList &parents)>;

    static constexpr qsizetype MaxChildren = 30;

    // stop is looked at when a folder is entered and before each probe: what was not reached counts 0.
    FolderTreeScanner(const std::atomic<bool> &stop, SizeProbe probe, BatchProbe batch = {},
                      int probeConcurrency = defaultConcurrency());

    FileEntry scan(const QString &path, int depth, int maxDepth);

    // A few: each probe is one child process, and the disk is shared with everything else.
    static int defaultConcurrency();

private:
    struct Node;

    Node walk(const QString &path, const QString &name, int depth, int maxDepth, const QString &parent);
    void runProbes();
    FileEntry finish(const Node &node) const;

    const std::atomic<bool> &m_stop;
    SizeProbe m_probe;
    BatchProbe m_batch;
    int m_probeConcurrency;
    QStringList m_probePaths;
    QStringList m_probeParents; // the listed folders that hold the folders to measure, once each
    std::vector<qint64> m_probeSizes;
};
