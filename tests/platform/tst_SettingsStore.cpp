#include "TestRegistry.h"

#include "platform/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

namespace {

const QString Key = QStringLiteral("settings.someKey");

void write(SettingsStore &store, const QString &key, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        store.setBool(key, value.toBool());
        break;
    case QMetaType::LongLong:
        store.setInt64(key, value.toLongLong());
        break;
    case QMetaType::QString:
        store.setString(key, value.toString());
        break;
    case QMetaType::QStringList:
        store.setStringList(key, value.toStringList());
        break;
    default:
        QFAIL("the row holds a type the store does not write");
    }
}

// Reads key through the getter of the given type.
QVariant read(const SettingsStore &store, const QString &key, int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
        return store.boolValue(key);
    case QMetaType::LongLong:
        return store.int64Value(key);
    case QMetaType::QString:
        return store.stringValue(key);
    case QMetaType::QStringList:
        return store.stringListValue(key);
    default:
        return {};
    }
}

// A default unlike value: a value the file failed to keep would read as this.
QVariant unlike(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() == 1 ? qint64(2) : qint64(1);
    case QMetaType::QString:
        return value.toString() + u'?';
    case QMetaType::QStringList:
        return value.toStringList() << QStringLiteral("?");
    default:
        return {};
    }
}

} // namespace

class SettingsStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("Quillmere.conf"));
    }

    void valueRoundTrips_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("zero") << QVariant(qint64(0));
        QTest::newRow("past 32 bits") << QVariant(qint64(5'000'000'000));
        QTest::newRow("negative past 32 bits") << QVariant(qint64(-5'000'000'000));
        QTest::newRow("int64 max") << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("int64 min") << QVariant(std::numeric_limits<qint64>::min());
        QTest::newRow("empty string") << QVariant(QStringLiteral(""));
        QTest::newRow("string like a number") << QVariant(QStringLiteral("42"));
        QTest::newRow("string like a bool") << QVariant(QStringLiteral("true"));
        QTest::newRow("string like an encoded list") << QVariant(QStringLiteral("[\"a\"]"));
        QTest::newRow("string like a byte array")
            << QVariant(QStringLiteral("@ByteArray([\"a\"])"));
        QTest::newRow("string with commas") << QVariant(QStringLiteral("a, b,c"));
        QTest::newRow("string padded with spaces") << QVariant(QStringLiteral("  padded  "));
        QTest::newRow("string with quotes and escapes")
            << QVariant(QStringLiteral("say \"hi\"; x=1 \\ \n\t end"));
        QTest::newRow("unicode string") << QVariant(QStringLiteral("Größe 📁 ファイル"));
        QTest::newRow("empty list") << QVariant(QStringList());
        QTest::newRow("one-element list") << QVariant(QStringList{QStringLiteral("/home/me")});
        QTest::newRow("list of one empty string") << QVariant(QStringList{QString()});
        QTest::newRow("list of tricky strings") << QVariant(QStringList{
            QStringLiteral("a,b"), QString(), QStringLiteral("@x"), QStringLiteral("true"),
            QStringLiteral("42"), QStringLiteral("Größe 📁"), QStringLiteral("\"q\"\\")});
    }
    void valueRoundTrips()
    {
        QFETCH(QVariant, value);
        const QVariantMap defaults{{Key, unlike(value)}};
        SettingsStore store(m_path);
        store.registerDefaults(defaults);
        QSignalSpy changed(&store, &SettingsStore::changed);
        write(store, Key, value);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), Key);
        QVERIFY(store.contains(Key));
        QCOMPARE(read(store, Key, value.typeId()), value);

        SettingsStore reopened(reopenedPath());
        reopened.registerDefaults(defaults);
        QVERIFY(reopened.contains(Key));
        QCOMPARE(read(reopened, Key, value.typeId()), value);
    }

    void wrongTypeReadsDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Invalid when nothing is registered.
        QTest::addColumn<QVariant>("registered");
        // Its type picks the getter.
        QTest::addColumn<QVariant>("expected");

        const QVariant none;
        const QVariant seven(qint64(7));
        QTest::newRow("text under int") << QVariant("abc") << seven << seven;
        QTest::newRow("text under int, nothing registered")
            << QVariant("abc") << none << QVariant(qint64(0));
        QTest::newRow("decimal under int") << QVariant("12.5") << seven << seven;
        QTest::newRow("number past 64 bits under int")
            << QVariant("99999999999999999999") << seven << seven;
        QTest::newRow("bool under int") << QVariant(true) << seven << seven;
        QTest::newRow("one-element list under bool")
            << QVariant(QStringList{"true"}) << QVariant(false) << QVariant(false);
        QTest::newRow("list under bool, nothing registered")
            << QVariant(QStringList{"true", "true"}) << none << QVariant(false);
        QTest::newRow("int under bool")
            << QVariant(qint64(1)) << QVariant(false) << QVariant(false);
        QTest::newRow("text under bool") << QVariant("yes") << QVariant(true) << QVariant(true);
        QTest::newRow("list under string")
            << QVariant(QStringList{"a"}) << QVariant("fallback") << QVariant("fallback");
        QTest::newRow("empty list under string, nothing registered")
            << QVariant(QStringList()) << none << QVariant(QString());
        QTest::newRow("string under list")
            << QVariant("a") << QVariant(QStringList{"x"}) << QVariant(QStringList{"x"});
        QTest::newRow("empty string under list")
            << QVariant("") << QVariant(QStringList{"x"}) << QVariant(QStringList{"x"});
        QTest::newRow("int under list, nothing registered")
            << QVariant(qint64(3)) << none << QVariant(QStringList());
    }
    void wrongTypeReadsDefault()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, registered);
        QFETCH(QVariant, expected);

        SettingsStore store(m_path);
        write(store, Key, stored);
        SettingsStore reopened(reopenedPath());
        for (SettingsStore *reader : {&store, &reopened}) {
            if (registered.isValid())
                reader->registerDefaults({{Key, registered}});
            QVERIFY(reader->contains(Key));
            QCOMPARE(read(*reader, Key, expected.typeId()), expected);
        }
    }

    void damagedListReadsDefault_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("not JSON") << QByteArray("key=@ByteArray(a,b)");
        QTest::newRow("JSON object") << QByteArray("key=\"@ByteArray({\\\"a\\\":1})\"");
        QTest::newRow("number in the list") << QByteArray("key=\"@ByteArray([\\\"a\\\",1])\"");
    }
    void damagedListReadsDefault()
    {
        QFETCH(QByteArray, line);
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + line + "\n");
        file.close();

        SettingsStore store(m_path);
        store.registerDefaults({{QStringLiteral("key"), QStringList{QStringLiteral("x")}}});
        QVERIFY(store.contains(QStringLiteral("key")));
        QCOMPARE(store.stringListValue(QStringLiteral("key")), QStringList{QStringLiteral("x")});
    }

    void defaultsApplyWhileNothingIsStored()
    {
        const QString flag = QStringLiteral("settings.confirmBeforeDelete");
        const QString size = QStringLiteral("settings.duplicateMinSize");
        SettingsStore store(m_path);
        store.registerDefaults({{flag, true}, {size, 102400}});
        store.registerDefaults({{size, 204800}});
        QVERIFY(!QFileInfo::exists(m_path));
        QVERIFY(!store.contains(flag));
        QCOMPARE(store.boolValue(flag), true);
        QCOMPARE(store.int64Value(size), 204800);
        QCOMPARE(store.value(size), QVariant(204800));

        store.setBool(flag, false);
        QCOMPARE(store.boolValue(flag), false);

        QSignalSpy changed(&store, &SettingsStore::changed);
        store.remove(flag);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), flag);
        QVERIFY(!store.contains(flag));
        QCOMPARE(store.boolValue(flag), true);
        QVERIFY(!SettingsStore(reopenedPath()).contains(flag));
    }

private:
    // QSettings serves a file it already has open in this process from memory, with the types
    // they were set with; a copy under a new name is read from what the file really holds.
    QString reopenedPath()
    {
        const QString copy = m_path + QStringLiteral(".copy%1").arg(++m_copies);
        if (!QFile::copy(m_path, copy))
            qWarning("could not copy %s", qPrintable(m_path));
        return copy;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    int m_copies = 0;
};

QUILLMERE_TEST(SettingsStoreTest)
#include "tst_SettingsStore.moc"
