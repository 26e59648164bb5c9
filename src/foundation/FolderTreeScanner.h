#pragma once

// Builds one FileEntry tree as one measurement: folders above the depth limit are listed, folders at the limit are
// measured by one size walk over all of them, spread over a few threads. Every size is allocated bytes as `du` counts
// them, a hard-linked file once in the whole tree, so the root's size is what `du -s` gives for it. Runs on the
// caller's thread (a worker) and blocks it for the whole scan.

#include "foundation/FileEntry.h"
#include "platform/SizeWalk.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class FolderTreeScanner
{
public:
    // Stands in for the walk at the depth limit (tests): the size of the folder at path, called from several threads at
    // once.
    using SizeProbe = std::function<qint64(const QString &path)>;

    static constexpr qsizetype MaxChildren = 30;

    // The walk counts every item and its stop flags end the scan; they are looked at when a folder is entered and
    // before each probe: what was not reached counts 0, and so does every folder at the limit of a walk that was
    // stopped.
    explicit FolderTreeScanner(SizeWalk &walk, SizeProbe probe = {}, int probeConcurrency = defaultConcurrency());

    FileEntry scan(const QString &path, int depth, int maxDepth);

    // A few at once: the disk is shared with everything else.
    static int defaultConcurrency();

private:
    struct Node;

    Node walk(const QString &path, const QString &name, int depth, int maxDepth, qint64 ownBytes);
    void measureAtLimit();
    void runProbes();
    FileEntry finish(const Node &node) const;

    SizeWalk &m_walk;
    SizeProbe m_probe;
    int m_probeConcurrency;
    QStringList m_limitPaths;
    std::vector<qint64> m_limitSizes;
};
