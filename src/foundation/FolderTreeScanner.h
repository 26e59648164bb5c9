#pragma once

// Builds one FileEntry tree as one measurement: folders above the depth limit are listed, folders at the limit are
// measured by one size walk over all of them, spread over a few threads. Every size is allocated bytes as `du` counts
// them, a hard-linked file once in the whole tree, so the root's size is what `du -s` gives for it. Runs on the
// caller's thread (a worker) and blocks it for the whole scan. A folder with no entries measures 0 (its blocks still
// count in the folders above it); one that cannot be listed is marked unreadable, never taken for empty. A stopped scan
// gives what it had measured and marks the rest partial. Every name of a hard-linked file is noted in the node it lies
// in, so what a Trash move frees can be told later.

#include "foundation/FileEntry.h"
#include "platform/SizeWalk.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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

    // What a scan of a folder of an earlier tree takes from that tree, so both measure the folder alike: the folders
    // above it there, and the hard-linked files that tree counted at names outside the folder.
    struct Within
    {
        std::vector<SizeWalk::NodeId> above; // the outermost first
        QList<LinkedNames> countedElsewhere;
    };

    // For a scan of folder, a node of an earlier tree reached through the nodes of way (its root first).
    static Within within(const QList<FileEntry> &way, const FileEntry &folder);

    // A folder met again below itself (a bind mount of a folder on its way down, as `du` sees it) is left out, at the
    // listed levels and below the depth limit alike.
    FileEntry scan(const QString &path, int depth, int maxDepth, const Within &within = {});

    // A few at once: the disk is shared with everything else.
    static int defaultConcurrency();

private:
    struct Node;

    // id: the folder's own; aboveMount: as SizeWalk::Above counts it for the folder.
    Node walk(const QString &path, const QString &name, int depth, int maxDepth, qint64 ownBytes,
              const SizeWalk::NodeId &id, size_t aboveMount);
    bool isLoop(const SizeWalk::NodeId &id, bool startsMount) const;
    std::shared_ptr<const SizeWalk::Above> wayDown(size_t aboveMount);
    void measureAtLimit();
    void runProbes();
    // counted: the bytes the node adds to its parent, as `du` counts them (an empty folder's own blocks too).
    FileEntry finish(const Node &node, qint64 *counted) const;

    SizeWalk &m_walk;
    SizeProbe m_probe;
    int m_probeConcurrency;
    // The folders being listed, the outermost first, after those above the scanned folder.
    std::vector<SizeWalk::NodeId> m_way;
    size_t m_aboveMount = 0;
    std::shared_ptr<const SizeWalk::Above> m_wayAbove[2]; // m_way as the folders at the limit below it see it
    QStringList m_limitPaths;
    std::vector<std::shared_ptr<const SizeWalk::Above>> m_limitAbove;
    std::vector<qint64> m_limitSizes;
    std::vector<char> m_limitMeasured;
    std::vector<char> m_limitEmpty;
    std::vector<char> m_limitUnreadable;
    std::vector<QList<LinkedNames>> m_limitLinked;
};
