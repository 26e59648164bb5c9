#pragma once

// What each App Manager removal reports to the user: the result banner's record after a single uninstall,
// its administrator retry, a bulk uninstall and the two ghost removals. Plain functions of plain values.

#include "apps/AppRemoval.h"
#include "apps/UninstallResult.h"

#include <optional>

class AppRemovalOutcomes
{
public:
    // After the first attempt of a single uninstall: the result to show, or none when the app goes on to
    // the administrator prompt (a refused bundle, or a system Flatpak app that refused the user).
    static std::optional<UninstallResult> afterUninstall(const RealInstalledApp &app,
                                                         const AppRemoval::UninstallReport &report);
    // After the administrator retry, with what the first attempt had moved already; none when the prompt
    // was dismissed and nothing had been moved before.
    static std::optional<UninstallResult> afterAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed,
                                                          const AppRemoval::AdminRetry &retry);
    static UninstallResult running(const RealInstalledApp &app);
    // A removal another run kept from starting, the line naming that run ("Organizing files in Downloads — uninstall
    // again when it ends").
    static UninstallResult refused(const QString &name, const QString &line);
    // A stop kept the administrator retry from coming up, after the first attempt moved what it could.
    static UninstallResult stoppedBeforeRetry(const RealInstalledApp &app, qint64 removed, qint64 freed);
    // The failure text of a ghost removal's files that stayed, for the banner and the history alike.
    static QString filesNotMovedText(const AppRemoval::AssociatedRemoval &removal);
    // A failure text followed by how many of those files stayed because another installed app uses them, how many
    // because an app of a place that cannot be read may use them (and which places), and by the cause every one of
    // them had.
    static QString withReasons(const QString &text, const AppRemoval::KeptItems &kept, const FailureCauses &causes);

    // What a bulk uninstall did, first attempts and administrator retries together.
    struct BulkTally
    {
        qint64 total = 0;
        qint64 succeeded = 0;
        qint64 partial = 0; // apps that stayed after some of their files had gone
        qint64 removed = 0;
        qint64 gone = 0; // apps and files already gone when their turn came
        qint64 freed = 0;
        qint64 filesFailed = 0;
        AppRemoval::KeptItems filesKept; // of the failed, the ones kept for a reason of the removal's own
        FailureCauses fileCauses; // of the failed
        qint64 flatpaks = 0;
        QStringList failedPaths;
        QStringList stayed;
        FailureCauses appCauses; // of the apps that stayed, a stop aside
        // Why apps stayed whose place was refused (AppRemoval::PlaceRefusedCode), each once.
        QStringList refusedPlaces;
        qint64 left = 0; // apps a stop left as they were
    };
    static UninstallResult afterBulk(const BulkTally &tally);

    // A group removal reports only a failure or a stop; one ghost's removal always reports.
    static std::optional<UninstallResult> afterGhostGroups(qint64 groups, const AppRemoval::AssociatedRemoval &removal);
    // What a group removal that reports nothing did, for screen readers: "Moved 4 ghost files to the Trash (2 MB)".
    static QString ghostGroupsDoneText(const AppRemoval::AssociatedRemoval &removal);
    static UninstallResult afterGhostFiles(const GhostApp &ghost, const AppRemoval::AssociatedRemoval &removal);

    static bool isChangedSinceScan(const FileError &error);
    // The app's place was refused: nothing ran and nothing moved, and no password changes that.
    static bool isPlaceRefused(const FileError &error);
};
