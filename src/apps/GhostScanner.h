#pragma once

// The ghost scan's body: Library items named after applications that are no longer installed,
// grouped by identifier. Runs synchronously on its worker over a copy of the installed list taken on
// the GUI thread; the stop flag is the only thing another thread touches.

#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

class GhostScanner
{
public:
    // roots: the folders searched for installed bundles (the inventory's and home's "Applications").
    // Once stop is set the rest of the identifier folders is skipped; Preferences is still read and the
    // groups found so far come back, largest first, equal totals in the order first seen.
    static QList<GhostApp> findGhosts(const QList<RealInstalledApp> &installed, const QStringList &roots,
                                      const QString &home, quint64 job, const std::atomic<bool> &stop);

    // A group of this many bytes or fewer is not listed.
    static constexpr qint64 SmallGroupBytes = 1024;
};
