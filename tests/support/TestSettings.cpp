/*
 * Points SettingsStore::instance at a store over settings.ini in its own temporary folder, and
 * unsets it after pool jobs end.
 */
#include "TestSettings.h"

#include "PoolJobs.h"

// m_dir is declared before m_store, so the folder exists when the store is made and outlives it.
TestSettings::TestSettings()
    : m_store(std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini"))))
{
    SettingsStore::setInstance(m_store.get());
}

TestSettings::~TestSettings()
{
    PoolJobs::waitForAll();
    SettingsStore::setInstance(nullptr);
}
