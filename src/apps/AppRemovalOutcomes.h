#pragma once

// What each App Manager removal reports to the user: the result banner's record after a single uninstall,
// its administrator retry, a bulk uninstall and the two ghost removals, and the bulk run itself (first
// attempts, then the administrator retries). Plain functions of plain values; the bulk run blocks and runs
// on the worker that calls it.

#include "apps/AppService.h"
#include "apps/UninstallResult.h"

#include <QSet>

#include <functional>
#include <optional>

class AppRemovalOutcomes
{
public:
    // After the first attempt of a single uninstall: the result to show, or none when the app goes on to
    // the administrator prompt (a refused bundle, or a system Flatpak app that refused the user).
    static std::optional<UninstallResult> afterUninstall(const RealInstalledApp &app,
                                                         const AppService::UninstallReport &report);
    // After the administrator retry, with what the first attempt had moved already; none when the prompt
    // was dismissed and nothing had been moved before.
    static std::optional<UninstallResult> afterAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed,
                                                          const AppService::AdminRetry &retry);
    static UninstallResult running(const RealInstalledApp &app);
    // The failure text of files that stayed, for the banner and the history alike.
    static QString filesNotMovedText(qint64 count);

    struct BulkRun {
        QSet<QUuid> uninstalled;
        UninstallResult result;
    };
    // Uninstalls every app, then retries the refused ones under the prompt (a dismissed prompt ends the
    // retries) and records the history of the whole run at once. progress(done) follows the first attempts.
    static BulkRun runBulk(const QList<RealInstalledApp> &checked, const std::function<void(qint64 done)> &progress);

    // A group removal reports only a failure; one ghost's removal always reports.
    static std::optional<UninstallResult> afterGhostGroups(qint64 groups, const AppService::AssociatedRemoval &removal);
    static UninstallResult afterGhostFiles(const GhostApp &ghost, const AppService::AssociatedRemoval &removal);

    static bool isChangedSinceScan(const FileError &error);
};
