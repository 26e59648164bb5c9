/*
 * Lists the five settings keys with their defaults and passes them to the settings store as one
 * map.
 */
#include "DefaultSettings.h"

#include "platform/SettingsStore.h"

#include <QVariantMap>

QList<std::pair<QString, QVariant>> DefaultSettings::table()
{
    return {
        {ConfirmBeforeDelete, true},
        {ShowHiddenFilesDefault, false},
        {CleanupRequireReview, true},
        {DuplicateMinSize, qint64(102400)},
        {DiskCacheLifetimeMinutes, qint64(5)},
    };
}

void DefaultSettings::registerDefaults(SettingsStore &store)
{
    QVariantMap defaults;
    for (const auto &[key, value] : table())
        defaults.insert(key, value);
    store.registerDefaults(defaults);
}
