#pragma once

// The outcome of one App Manager removal as the result banner shows it, with the texts and actions it
// offers (the names in its texts in their one-line display form). A plain value; a fresh id for every outcome.

#include "apps/RealInstalledApp.h"

#include <QString>
#include <QUuid>

#include <optional>

struct UninstallResult {
    QUuid id = QUuid::createUuid();
    QString appName;
    qint64 removedCount = 0; // the Flatpak apps among them were uninstalled, not moved
    qint64 goneCount = 0; // apps and files already gone when their turn came: done, but never moved
    qint64 freedSize = 0;
    qint64 flatpakCount = 0;
    bool success = false;
    std::optional<QString> error;
    std::optional<QString> failedPath;
    std::optional<RealInstalledApp> retryableApp;

    // "NAME cleaned" or "Failed: NAME".
    QString title() const;
    // "N items moved to Trash · SIZE freed", led by "N app(s) uninstalled with Flatpak · " when Flatpak
    // removed some, with "M were no longer there" before the size when some were gone already; or the error
    // ("Unknown error" without one).
    QString detail() const;
    // Failures only.
    bool offersRetry() const { return !success && retryableApp.has_value(); }
    bool offersReveal() const { return !success && failedPath.has_value(); }

    static QString retryText();
    static QString retryHelpText();
    static QString revealText();
    static QString revealHelpText();
};
