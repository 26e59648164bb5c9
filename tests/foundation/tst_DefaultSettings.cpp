/*
 * Checks the DefaultSettings table. It must hold five keys in a fixed order. registerDefaults must
 * make unset keys read their defaults without writing anything into the store. A stored value must
 * win until it is removed, and then the default is read again. A stored string that does not fit
 * the key's type must read as the default. Each test makes its own TestSettings, so no store is
 * shared between tests.
 */
#include "TestRegistry.h"

#include "TestSettings.h"
#include "foundation/DefaultSettings.h"

#include <QTest>

class DefaultSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fiveDefaultsInOrder()
    {
        QStringList keys;
        // The table is iterated as key and value pairs, and only the keys, in table order, are
        // compared.
        for (const auto &[key, value] : DefaultSettings::table())
            keys.append(key);
        QCOMPARE(keys, QStringList({"settings.confirmBeforeDelete", "settings.showHiddenFilesDefault",
                                    "settings.cleanupRequireReview", "settings.duplicateMinSize",
                                    "settings.diskCacheLifetimeMinutes"}));
    }

    void unsetKeysReadTheirDefaults()
    {
        TestSettings settings;
        SettingsStore &store = settings.store();
        DefaultSettings::registerDefaults(store);

        QCOMPARE(store.boolValue(DefaultSettings::ConfirmBeforeDelete), true);
        QCOMPARE(store.boolValue(DefaultSettings::ShowHiddenFilesDefault), false);
        QCOMPARE(store.boolValue(DefaultSettings::CleanupRequireReview), true);
        // 102400 is 100 × 1024 bytes.
        QCOMPARE(store.int64Value(DefaultSettings::DuplicateMinSize), qint64(102400));
        QCOMPARE(store.int64Value(DefaultSettings::DiskCacheLifetimeMinutes), qint64(5));
        // None of the keys is present after registering, so the defaults are answers on read and
        // never stored values.
        for (const auto &[key, value] : DefaultSettings::table())
            QVERIFY2(!store.contains(key), qPrintable(key));
    }

    void storedValueWinsUntilRemoved()
    {
        TestSettings settings;
        SettingsStore &store = settings.store();
        DefaultSettings::registerDefaults(store);

        store.setBool(DefaultSettings::ConfirmBeforeDelete, false);
        store.setInt64(DefaultSettings::DiskCacheLifetimeMinutes, 60);
        QCOMPARE(store.boolValue(DefaultSettings::ConfirmBeforeDelete), false);
        QCOMPARE(store.int64Value(DefaultSettings::DiskCacheLifetimeMinutes), qint64(60));

        store.remove(DefaultSettings::ConfirmBeforeDelete);
        store.remove(DefaultSettings::DiskCacheLifetimeMinutes);
        QCOMPARE(store.boolValue(DefaultSettings::ConfirmBeforeDelete), true);
        QCOMPARE(store.int64Value(DefaultSettings::DiskCacheLifetimeMinutes), qint64(5));
    }

    void valueOfTheWrongTypeReadsTheDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("flag holding a word") << QString(DefaultSettings::CleanupRequireReview) << "yes" << QVariant(true);
        // The default here is false. Reading false despite the stored "1" shows that "1" is not
        // taken as true for a flag.
        QTest::newRow("flag holding a number") << QString(DefaultSettings::ShowHiddenFilesDefault) << "1"
                                               << QVariant(false);
        QTest::newRow("size holding text") << QString(DefaultSettings::DuplicateMinSize) << "100 KB"
                                           << QVariant(qint64(102400));
        // "2.5" is not taken as a whole number of minutes, so the default 5 is read instead of 2
        // or 3.
        QTest::newRow("minutes holding a fraction") << QString(DefaultSettings::DiskCacheLifetimeMinutes) << "2.5"
                                                    << QVariant(qint64(5));
    }
    void valueOfTheWrongTypeReadsTheDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QVariant, expected);
        TestSettings settings;
        SettingsStore &store = settings.store();
        DefaultSettings::registerDefaults(store);
        store.setString(key, stored);

        // The expected value's type picks the getter: a bool row reads through boolValue, and
        // every other row reads through int64Value.
        if (expected.typeId() == QMetaType::Bool)
            QCOMPARE(store.boolValue(key), expected.toBool());
        else
            QCOMPARE(store.int64Value(key), expected.toLongLong());
    }
};

QUILLMERE_TEST(DefaultSettingsTest)
#include "tst_DefaultSettings.moc"
