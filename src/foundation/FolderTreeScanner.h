#pragma once

// Builds one FileEntry tree as one measurement: folders above the depth limit are listed, folders at the limit are
// measured by one size walk over all of them, spread over a few threads. Every size is allocated bytes as `du` counts
// them, a hard-linked file once in the whole tree, so the root's size is what `du -s` gives for it. Runs on the
// caller's thread (a worker) and blocks it for the whole scan. A folder with no entries measures 0 (its blocks still
// count in the folders above it). A stopped scan gives what it had measured and marks the rest partial.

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

    // The walk counts every item and its stop flags end the scan; they are looked at while a folder is listed and
    // before each probe. What the stop left unmeasured (every folder at the limit of a stopped walk, a folder whose
    // listing was cut, and each folder above them) is marked partial.
    explicit FolderTreeScanner(SizeWalk &walk, SizeProbe probe = {}, int probeConcurrency = defaultConcurrency());

    FileEntry scan(const QString &path, int depth, int maxDepth);

    // A few at once: the disk is shared with everything else.
    static int defaultConcurrency();

private:
    struct Node;

    Node walk(const QString &path, const QString &name, int depth, int maxDepth, qint64 ownBytes);
    void measureAtLimit();
    void runProbes();
    // counted: the bytes the node adds to its parent, as `du` counts them (an empty folder's own blocks too).
    FileEntry finish(const Node &node, qint64 *counted) const;

    SizeWalk &m_walk;
    SizeProbe m_probe;
    int m_probeConcurrency;
    QStringList m_limitPaths;
    std::vector<qint64> m_limitSizes;
    std::vector<char> m_limitMeasured;
    std::vector<char> m_limitEmpty;
};
