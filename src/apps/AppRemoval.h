#pragma once

// The App Manager's blocking removal stages for one app or for leftover groups: the uninstall of an app
// (its bundle or AppImage to the Trash, or `flatpak uninstall`) with its ticked items, the administrator
// retry, and the removal of ghost files. Every item is re-checked against the scan right before it moves.
// An item that another installed app uses at that moment, or may use from a place that cannot be read, stays where it
// is. Each stage logs and records its own history entry (or hands it to the caller's list), also when the process ends
// on its worker in the middle of it. Plain values in and out; any thread (the administrator prompt and `flatpak` are
// other processes: call them on a worker).

#include "apps/AppLocations.h"
#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"
#include "foundation/FailureCauses.h"
#include "foundation/FileError.h"
#include "foundation/HistoryEntry.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

class RunControl;

class AppRemoval
{
public:
    static constexpr int HistoryPathLimit = 200;
    // The domain of the errors the removals make themselves.
    static constexpr char ErrorDomain[] = "Quillmere.AppManager";
    // An item that is no longer the one the scan saw (replaced or changed) and was left alone.
    static constexpr int ChangedSinceScanCode = -3;
    // `flatpak uninstall` refused or failed; the message is Flatpak's own.
    static constexpr char FlatpakErrorDomain[] = "Quillmere.Flatpak";
    static constexpr int FlatpakFailedCode = -4;
    // The system installation refused the user: the administrator retry can uninstall it.
    static constexpr int FlatpakNeedsAdminCode = -5;
    // The administrator prompt was dismissed (as FileSystemService reports it for Trash moves).
    static constexpr int AdminCancelledCode = -128;
    // The place the app was found in cannot be acted on: its installation's or its file's disk is not there, or the
    // installation's name does not stand for that installation alone with flatpak. Nothing ran and nothing moved; the
    // message names the place and why.
    static constexpr int PlaceRefusedCode = -6;

    // Ticked items a removal left where they are for a reason of its own, no cause the system gave.
    struct KeptItems
    {
        qint64 inUse = 0; // another installed app uses them
        // An app of a place that cannot be read may use them: nobody can tell whose they are.
        qint64 ownerUnknown = 0;
        QStringList unreadablePlaces; // those places, "PATH: CAUSE", each once

        void add(const KeptItems &other);
    };

    struct UninstallReport
    {
        QString appPath;
        bool appWasMoved = false;
        // Of a moved app: it was gone already when its turn came, so it went nowhere and freed nothing.
        bool appWasGone = false;
        std::optional<FileError> appError; // exactly when the bundle was not moved
        qint64 filesRemoved = 0;
        qint64 filesGone = 0; // ticked items already gone: done, but neither moved nor freed here
        qint64 filesFailedCount = 0;
        qint64 freedSize = 0;
        QStringList failedPaths; // the associated items that stayed, in order
        KeptItems filesKept; // of those, the ones kept for a reason of the removal's own
        FailureCauses fileCauses; // of those
    };

    struct AssociatedRemoval
    {
        qint64 filesRemoved = 0;
        qint64 filesGone = 0; // already gone when their turn came
        qint64 freedSize = 0;
        QStringList failedPaths;
        KeptItems filesKept; // of the failed, the ones kept for a reason of the removal's own
        FailureCauses causes; // of the failed
        // Files that are no longer at their path: moved now, or already gone.
        QSet<QUuid> goneFileIds;
        // Ticked files a stop kept the removal from reaching; they are where they were.
        qint64 left = 0;
    };

    struct AdminRetry
    {
        bool ok = false;
        bool appWasGone = false; // nothing was left at its path: no prompt, and nothing freed
        qint64 freedSize = 0; // the bundle's size, 0 when nothing was left at its path
        std::optional<FileError> error;
        // A Flatpak app's ticked items, moved only once the app is uninstalled.
        qint64 filesRemoved = 0;
        qint64 filesGone = 0;
        QStringList failedPaths;
        KeptItems filesKept;
        FailureCauses fileCauses;
    };

    // Moves the bundle or AppImage to the Trash, or uninstalls a Flatpak app with `flatpak`, then moves the
    // ticked items to the Trash; the items of a Flatpak app that stayed installed are left alone, and so are those of
    // an app whose place is refused (PlaceRefusedCode: a missing item on a disk that is not there proves nothing),
    // and so is an item another installed app uses, or may use from a place that cannot be read (as the applications
    // under locations are right then). Writes one log line and one history entry (appended to deferredHistory instead,
    // when given, for a batch to record at once). Once begun it ends whole: a running `flatpak` is waited for. Given
    // the run's control, an end of the process on its worker in the middle of it records the entry as far as it got
    // (after deferredHistory's).
    static UninstallReport uninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files,
                                     const AppLocations &locations, QList<HistoryEntry> *deferredHistory = nullptr,
                                     RunControl *control = nullptr);
    // Moves the ticked files of the ticked groups, except those an app installed when the removal starts
    // claims by the ghost scan's rules, or may claim from a place that cannot be read; only files actually moved
    // count. Logs one line and records
    // one "ghostClean" history entry for the whole removal, unless it tried nothing. Given a control, it counts
    // the files there and stops before the next file once asked, and an end of the process on its worker in the
    // middle of it records the entry as far as it got.
    static AssociatedRemoval removeAssociatedFiles(const QList<GhostApp> &ghosts, const AppLocations &locations,
                                                   RunControl *control = nullptr);
    // The bundle or AppImage through the administrator prompt, re-checked first; a success is logged and
    // recorded as its own history entry. Nothing left at the path succeeds without a prompt and frees 0 bytes.
    // A Flatpak app of the system installation is uninstalled with `flatpak` under the prompt, and then its
    // ticked items move to the Trash; a user installation has no such retry. An app whose place is refused
    // (PlaceRefusedCode) comes to no prompt and records nothing. Given the run's control, as uninstall().
    static AdminRetry retryAsAdmin(const RealInstalledApp &app, const AppLocations &locations,
                                   QList<HistoryEntry> *deferredHistory = nullptr, RunControl *control = nullptr);

    // The ticked files of the ticked groups: what a removal would try.
    static qint64 tickedFileCount(const QList<GhostApp> &ghosts);

private:
    static AdminRetry retryFlatpakAsAdmin(const RealInstalledApp &app, const AppLocations &locations,
                                          QList<HistoryEntry> *deferredHistory, RunControl *control);
};
