#pragma once

// What the history's test classes share: a fresh history folder for each test (HistoryFixture) and the entries and
// texts they build. A test class derives from it; its init() and cleanup() run around each test.

#include "HistoryFixture.h"
#include "foundation/HistoryService.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <memory>

class HistoryTestCase : public QObject
{
    Q_OBJECT

protected:
    static constexpr auto numbered = &HistoryFixture::numbered;
    static constexpr auto numberedList = &HistoryFixture::numberedList;
    static constexpr auto encoded = &HistoryFixture::encoded;
    static constexpr auto readAll = &HistoryFixture::readAll;
    static constexpr auto writeAll = &HistoryFixture::writeAll;

    std::unique_ptr<HistoryFixture> m_files;

    void seed(const QByteArray &bytes) { QVERIFY(m_files->seed(bytes)); }
    static void recordAndWait(HistoryService &service, const HistoryEntry &entry)
    {
        QVERIFY(HistoryFixture::recordAndWait(service, entry));
    }

private Q_SLOTS:
    void init()
    {
        m_files = std::make_unique<HistoryFixture>();
        QVERIFY(m_files->isValid());
    }

    void cleanup()
    {
        // Let a test's pending queued calls die with their service, not reach the next test.
        QCoreApplication::processEvents();
        m_files.reset();
    }
};
