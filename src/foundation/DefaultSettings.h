#pragma once

// The five settings every part of the program reads, with the defaults registered at start-up.
// Registering writes nothing to the file; it only decides what an unset key reads as.

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class SettingsStore;

class DefaultSettings
{
public:
    static constexpr QLatin1String ConfirmBeforeDelete{"settings.confirmBeforeDelete"};
    static constexpr QLatin1String ShowHiddenFilesDefault{"settings.showHiddenFilesDefault"};
    static constexpr QLatin1String CleanupRequireReview{"settings.cleanupRequireReview"};
    static constexpr QLatin1String DuplicateMinSize{"settings.duplicateMinSize"};
    static constexpr QLatin1String DiskCacheLifetimeMinutes{"settings.diskCacheLifetimeMinutes"};

    // Key and default, in registration order: flags as bool, sizes as qint64.
    static QList<std::pair<QString, QVariant>> table();

    // In one call, as the shell does once at start-up.
    static void registerDefaults(SettingsStore &store);
};
