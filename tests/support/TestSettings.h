#pragma once

// A settings store over a temporary file, installed as SettingsStore::instance() while it lives.

#include "platform/SettingsStore.h"

#include <QTemporaryDir>

#include <memory>

class TestSettings
{
public:
    TestSettings();
    ~TestSettings();
    TestSettings(const TestSettings &) = delete;
    TestSettings &operator=(const TestSettings &) = delete;

    SettingsStore &store() { return *m_store; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
};
