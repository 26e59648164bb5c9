#include "FailingFolder.h"
#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "HelperProgram.h"
#include "MemoryLogSink.h"
#include "RawFiles.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "Unprivileged.h"

#include "platform/FileLock.h"
#include "platform/SettingsStore.h"
#include "platform/StreamedVariant.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

// The values QSettings itself reads from text (written under a fresh name: it serves a file it has read from memory).
QVariantMap qtValues(const QString &folder, const QByteArray &text)
{
    static int copies = 0;
    const QString path = folder + QStringLiteral("/qt-%1.ini").arg(++copies);
    QVariantMap values;
    if (!RawFiles::writeFile(QFile::encodeName(path), text))
        return values;
    QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    QFile::remove(path);
    return values;
}

// Bytes this process has read through read(2) and its kin so far; nothing where the kernel does not count them.
std::optional<qint64> bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    }
    return std::nullopt;
}

// Where a store made for the user's settings looks while it lives: the user's files under root/home, the system's in
// the folders of configDirs ($XDG_CONFIG_DIRS).
class SettingsRoots
{
public:
    SettingsRoots(const QString &root, const QString &configDirs)
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/home"));
        m_environment.set("XDG_CONFIG_DIRS", QFile::encodeName(configDirs));
    }
    ~SettingsRoots()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    SettingsRoots(const SettingsRoots &) = delete;
    SettingsRoots &operator=(const SettingsRoots &) = delete;

private:
    ScopedEnvironment m_environment;
};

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
        QTest::newRow("string like a byte array") << QVariant(QStringLiteral("@ByteArray([\"a\"])"));
        QTest::newRow("string with commas") << QVariant(QStringLiteral("a, b,c"));
        QTest::newRow("string padded with spaces") << QVariant(QStringLiteral("  padded  "));
        QTest::newRow("string with quotes and escapes") << QVariant(QStringLiteral("say \"hi\"; x=1 \\ \n\t end"));
        QTest::newRow("unicode string") << QVariant(QStringLiteral("Größe 📁 ファイル"));
        QTest::newRow("empty list") << QVariant(QStringList());
        QTest::newRow("one-element list") << QVariant(QStringList{QStringLiteral("/home/me")});
        QTest::newRow("list of one empty string") << QVariant(QStringList{QString()});
        QTest::newRow("list of tricky strings")
            << QVariant(QStringList{QStringLiteral("a,b"), QString(), QStringLiteral("@x"), QStringLiteral("true"),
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
        QTest::newRow("text under int, nothing registered") << QVariant("abc") << none << QVariant(qint64(0));
        QTest::newRow("decimal under int") << QVariant("12.5") << seven << seven;
        QTest::newRow("number past 64 bits under int") << QVariant("99999999999999999999") << seven << seven;
        QTest::newRow("bool under int") << QVariant(true) << seven << seven;
        QTest::newRow("one-element list under bool")
            << QVariant(QStringList{"true"}) << QVariant(false) << QVariant(false);
        QTest::newRow("list under bool, nothing registered")
            << QVariant(QStringList{"true", "true"}) << none << QVariant(false);
        QTest::newRow("int under bool") << QVariant(qint64(1)) << QVariant(false) << QVariant(false);
        QTest::newRow("text under bool") << QVariant("yes") << QVariant(true) << QVariant(true);
        QTest::newRow("list under string")
            << QVariant(QStringList{"a"}) << QVariant("fallback") << QVariant("fallback");
        QTest::newRow("empty list under string, nothing registered")
            << QVariant(QStringList()) << none << QVariant(QString());
        QTest::newRow("string under list") << QVariant("a") << QVariant(QStringList{"x"}) << QVariant(QStringList{"x"});
        QTest::newRow("empty string under list")
            << QVariant("") << QVariant(QStringList{"x"}) << QVariant(QStringList{"x"});
        QTest::newRow("int under list, nothing registered") << QVariant(qint64(3)) << none << QVariant(QStringList());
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

    // The file stays what QSettings itself writes, so files of earlier versions read the same and
    // QSettings reads what the store writes.
    void writesWhatQSettingsWrites()
    {
        const QStringList handEdited{QStringLiteral("x"), QStringLiteral("y")};
        const QVariantMap earlier{{QStringLiteral("settings.confirmBeforeDelete"), QStringLiteral("false")},
                                  {QStringLiteral("browser.bookmarks"), QByteArray(R"(["/home/me","a,b"])")},
                                  {QStringLiteral("window/size"), QStringLiteral("1280")},
                                  {QStringLiteral("hand.edited"), handEdited}};
        const QString ours = m_dir->filePath(QStringLiteral("ours.conf"));
        const QString theirs = m_dir->filePath(QStringLiteral("theirs.conf"));
        {
            QSettings settings(ours, QSettings::IniFormat);
            for (auto value = earlier.cbegin(); value != earlier.cend(); ++value)
                settings.setValue(value.key(), value.value());
        }
        SettingsStore store(ours);
        QCOMPARE(store.stringListValue(QStringLiteral("browser.bookmarks")),
                 (QStringList{QStringLiteral("/home/me"), QStringLiteral("a,b")}));
        QCOMPARE(store.value(QStringLiteral("hand.edited")), QVariant(handEdited));
        store.setString(Key, QStringLiteral("say \"hi\", Größe"));
        store.setStringList(QStringLiteral("settings.list"), {QString()});
        {
            QSettings settings(theirs, QSettings::IniFormat);
            for (auto value = earlier.cbegin(); value != earlier.cend(); ++value)
                settings.setValue(value.key(), value.value());
            settings.setValue(Key, QStringLiteral("say \"hi\", Größe"));
            settings.setValue(QStringLiteral("settings.list"), QByteArray(R"([""])"));
        }
        QCOMPARE(FixtureTree::contents(ours), FixtureTree::contents(theirs));
        QCOMPARE(entries(),
                 (QStringList{QStringLiteral("ours.conf"), QStringLiteral("ours.conf.lock"),
                              QStringLiteral("theirs.conf")}));
    }

    // What QSettings' fallback files set (here the organization's file) applies while the program's own file
    // says nothing, and is never copied into it.
    void fallbackFilesApplyButStayTheirs()
    {
        const QString folder = m_dir->filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Quillmere")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
        const auto restore = qScopeGuard([] {
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        });
        const QByteArray fallback("[General]\nsettings.fallback=theirs\nsettings.both=theirs\n");
        const QString fallbackPath = folder + QStringLiteral("/Quillmere.ini");
        QFile file(fallbackPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(fallback) == fallback.size());
        file.close();
        const QString own = folder + QStringLiteral("/Quillmere/Quillmere.ini");
        QFile ownFile(own);
        QVERIFY(ownFile.open(QIODevice::WriteOnly) && ownFile.write("[General]\nsettings.both=mine\n") > 0);
        ownFile.close();

        SettingsStore store;
        QCOMPARE(store.fileName(), own);
        QVERIFY(store.contains(QStringLiteral("settings.fallback")));
        QCOMPARE(store.stringValue(QStringLiteral("settings.fallback")), QStringLiteral("theirs"));
        QCOMPARE(store.stringValue(QStringLiteral("settings.both")), QStringLiteral("mine"));
        store.setString(Key, QStringLiteral("new"));
        QCOMPARE(FixtureTree::contents(own), QByteArray("[General]\nsettings.both=mine\nsettings.someKey=new\n"));
        QCOMPARE(FixtureTree::contents(fallbackPath), fallback);
        // Removed from the program's file, the fallback's value shows again.
        store.remove(QStringLiteral("settings.both"));
        QCOMPARE(store.stringValue(QStringLiteral("settings.both")), QStringLiteral("theirs"));
    }

    // A write that fails (a full disk, stood in for by a size limit past which nothing is written) keeps
    // the old file byte for byte; the change stays in effect, is said once, and goes to the file with
    // the next write that succeeds.
    void aFailedWriteKeepsTheFileAndTheChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("changed value") << QStringLiteral("change");
        QTest::newRow("new key") << QStringLiteral("add");
        QTest::newRow("removed key") << QStringLiteral("remove");
    }
    void aFailedWriteKeepsTheFileAndTheChange()
    {
        QFETCH(QString, change);
        const QString flag = QStringLiteral("settings.flag");
        const QString later = QStringLiteral("settings.later");
        // Each longer than the limit below; the lock file QSettings makes while it writes stays shorter.
        const QString longText(1500, u'q');
        const QString kept = QStringLiteral("settings.kept");
        const QVariantMap defaults{{flag, false}, {Key, QStringLiteral("default")}};
        SettingsStore store(m_path);
        store.registerDefaults(defaults);
        store.setString(Key, longText);
        store.setString(kept, longText);
        store.setBool(flag, true);
        const QByteArray old = FixtureTree::contents(m_path);
        QVERIFY(old.contains(longText.toLatin1()));
        MemoryLogSink log;
        QSignalSpy failed(&store, &SettingsStore::writeFailed);
        QSignalSpy changed(&store, &SettingsStore::changed);
        {
            const FileSizeLimit limit(512);
            QVERIFY(limit.isSet());
            if (change == u"change")
                store.setString(Key, QStringLiteral("short"));
            else if (change == u"add")
                store.setString(QStringLiteral("settings.added"), QStringLiteral("added"));
            else
                store.remove(Key);
            // A second change while the disk is still full is not said again.
            store.setBool(flag, false);
        }
        QCOMPARE(changed.count(), 2);
        QCOMPARE(failed.count(), 1);
        const QString reason = failed.at(0).at(0).toString();
        QVERIFY2(reason.startsWith(QStringLiteral("Couldn't write ") + m_path + QStringLiteral(": ")),
                 qPrintable(reason));
        QVERIFY(log.contains(reason));
        QVERIFY(store.hasUnsavedChanges());
        QCOMPARE(FixtureTree::contents(m_path), old);
        QCOMPARE(entries(), (QStringList{QStringLiteral("Quillmere.conf"), QStringLiteral("Quillmere.conf.lock")}));

        // In effect for the session.
        const QString expected = change == u"change" ? QStringLiteral("short")
            : change == u"add"                       ? longText
                                                     : QStringLiteral("default");
        QCOMPARE(store.stringValue(Key), expected);
        QCOMPARE(store.contains(QStringLiteral("settings.added")), change == u"add");
        QCOMPARE(store.boolValue(flag), false);

        // The next write that succeeds writes everything kept.
        store.setInt64(later, 7);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!store.hasUnsavedChanges());
        SettingsStore reopened(reopenedPath());
        reopened.registerDefaults(defaults);
        QCOMPARE(reopened.stringValue(Key), expected);
        QCOMPARE(reopened.contains(Key), change != u"remove");
        QCOMPARE(reopened.stringValue(QStringLiteral("settings.added")),
                 change == u"add" ? QStringLiteral("added") : QString());
        QCOMPARE(reopened.boolValue(flag), false);
        QCOMPARE(reopened.int64Value(later), 7);
        QCOMPARE(reopened.stringValue(kept), longText);
    }

    // A settings folder that cannot be made is the cause said, with its errno, not the missing file that follows.
    void aFolderThatCannotBeMadeIsTheCause_data()
    {
        QTest::addColumn<FailingFolder::Cause>("fault");
        QTest::addColumn<int>("error");
        QTest::newRow("a read-only disk") << FailingFolder::Cause::ReadOnly << EROFS;
        QTest::newRow("no inodes left") << FailingFolder::Cause::NoInodes << ENOSPC;
        QTest::newRow("a file size limit: the folder is made") << FailingFolder::Cause::SizeLimit << EFBIG;
    }
    void aFolderThatCannotBeMadeIsTheCause()
    {
        QFETCH(FailingFolder::Cause, fault);
        QFETCH(int, error);
        const QString disk = m_dir->filePath(QStringLiteral("disk"));
        FailingFolder failing(fault, disk, QString());
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));
        const QString folder = disk + QStringLiteral("/config");
        SettingsStore store(folder + QStringLiteral("/Quillmere.conf"));
        QSignalSpy failed(&store, &SettingsStore::writeFailed);
        store.setString(Key, QStringLiteral("value"));
        failing.release();
        QCOMPARE(failed.count(), 1);
        const QString said = error == EFBIG ? QStringLiteral("Couldn't write %1/Quillmere.conf: ").arg(folder)
                                            : QStringLiteral("Couldn't make the folder %1: ").arg(folder);
        QVERIFY2(failed.first().first().toString().startsWith(said), qPrintable(failed.first().first().toString()));
        QCOMPARE(store.failureError(), error);
    }

    // On a read-only disk, where no lock can be made beside the file, a change the file already holds needs no
    // write and is no failure; a change it does not hold is said and kept in memory.
    void aChangeTheFileHoldsNeedsNoLock()
    {
        const QString disk = m_dir->filePath(QStringLiteral("disk"));
        FailingFolder failing(FailingFolder::Cause::ReadOnly, disk, QString());
        const QString path = disk + QStringLiteral("/Quillmere.conf");
        const QByteArray text("[General]\nkept=same\n");
        QVERIFY(RawFiles::writeFile(QFile::encodeName(path), text, 0600));
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));
        SettingsStore store(path);
        QSignalSpy failed(&store, &SettingsStore::writeFailed);
        store.setString(QStringLiteral("kept"), QStringLiteral("same"));
        store.remove(QStringLiteral("absent"));
        const bool savedAll = !store.hasUnsavedChanges();
        const QString failure = store.failure();
        store.setString(QStringLiteral("kept"), QStringLiteral("new"));
        failing.release();
        QVERIFY2(savedAll, qPrintable(failure));
        QCOMPARE(failed.count(), 1);
        QVERIFY(store.hasUnsavedChanges());
        QCOMPARE(store.stringValue(QStringLiteral("kept")), QStringLiteral("new"));
        QCOMPARE(FixtureTree::contents(path), text);
    }

    // A failure after a write that succeeded is said again; what a failure kept in memory is written by the next
    // write that can be made, also the one asked for at the end.
    void everyFailureAfterASuccessIsSaid()
    {
        SettingsStore store(m_path);
        QSignalSpy failed(&store, &SettingsStore::writeFailed);
        QSignalSpy state(&store, &SettingsStore::saveStateChanged);
        // Longer than the limit: as on a full disk, nothing of it is written.
        const QString longText(1500, u'q');
        const auto changeOnAFullDisk = [&store](const QString &value) {
            const FileSizeLimit limit(512);
            store.setString(Key, value);
        };
        store.setString(Key, QStringLiteral("fits"));
        QVERIFY(store.writePending());
        QCOMPARE(state.count(), 0);

        changeOnAFullDisk(longText + u'1');
        QCOMPARE(failed.count(), 1);
        QCOMPARE(state.count(), 1);
        QVERIFY(store.hasUnsavedChanges());
        QVERIFY2(store.failure().startsWith(QStringLiteral("Couldn't write ") + m_path + QStringLiteral(": ")),
                 qPrintable(store.failure()));
        QVERIFY(!store.failureCause().isEmpty() && !store.failureCause().contains(m_path));
        changeOnAFullDisk(longText + u'2');
        QCOMPARE(failed.count(), 1);
        {
            const FileSizeLimit limit(512);
            QVERIFY(!store.writePending());
        }
        QCOMPARE(failed.count(), 1);
        QVERIFY(store.writePending());
        QVERIFY(!store.hasUnsavedChanges());
        QVERIFY(store.failure().isEmpty());
        QCOMPARE(state.count(), 2);
        QCOMPARE(SettingsStore(reopenedPath()).stringValue(Key), longText + u'2');

        changeOnAFullDisk(longText + u'3');
        QCOMPARE(failed.count(), 2);
        QCOMPARE(state.count(), 3);
    }

    // Each write merges this store's changes into the file as it is on disk then: what another copy of the
    // program or a hand edit changed meanwhile stays, and only what this store set or removed changes.
    void aWriteKeepsWhatOthersChanged()
    {
        {
            QSettings settings(m_path, QSettings::IniFormat);
            for (const char *key : {"a", "b", "c", "d", "gone"})
                settings.setValue(QLatin1String(key), QStringLiteral("1"));
        }
        SettingsStore mine(m_path);
        SettingsStore other(m_path);
        mine.setString(QStringLiteral("a"), QStringLiteral("mine"));
        mine.remove(QStringLiteral("gone"));
        other.setString(QStringLiteral("b"), QStringLiteral("other"));
        // By hand: one value changed, one key gone, one added.
        QByteArray text = FixtureTree::contents(m_path);
        QVERIFY(text.contains("\nc=1\n") && text.contains("\nd=1\n"));
        text.replace("\nc=1\n", "\nc=hand\n").replace("\nd=1\n", "\n").append("e=hand\n");
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();

        mine.setString(QStringLiteral("f"), QStringLiteral("mine"));
        const QVariantMap expected{{QStringLiteral("a"), QStringLiteral("mine")},
                                   {QStringLiteral("b"), QStringLiteral("other")},
                                   {QStringLiteral("c"), QStringLiteral("hand")},
                                   {QStringLiteral("e"), QStringLiteral("hand")},
                                   {QStringLiteral("f"), QStringLiteral("mine")}};
        SettingsStore reopened(reopenedPath());
        for (SettingsStore *store : {&reopened, &mine}) {
            for (auto value = expected.cbegin(); value != expected.cend(); ++value)
                QCOMPARE(store->stringValue(value.key()), value.value().toString());
            QVERIFY(!store->contains(QStringLiteral("d")));
            QVERIFY(!store->contains(QStringLiteral("gone")));
        }
        // Nothing of the store's own is left beside the file.
        for (const QString &entry : entries())
            QVERIFY2(!entry.startsWith(u'.'), qPrintable(entry));
    }

    // A settings file that cannot be read (root's own, left by a run under sudo; a folder in its place) reads as
    // unknown, never as empty: the defaults apply, a change stays in memory for the session, nothing is written
    // over the file and no write failure is said again (the window says it once at the start). Readable again, the
    // file takes the change merged into what it holds.
    void anUnreadableFileIsNeverReplaced_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("another user's private file") << false;
        QTest::newRow("a folder in its place") << true;
    }
    void anUnreadableFileIsNeverReplaced()
    {
        QFETCH(bool, folder);
        const QByteArray encoded = QFile::encodeName(m_path);
        const QByteArray theirs("[General]\nsettings.someKey=theirs\nsettings.other=kept\n");
        QVERIFY(Unprivileged::handOver(QFile::encodeName(m_dir->path())));
        if (folder) {
            QVERIFY(QDir().mkdir(m_path));
        } else {
            QVERIFY(RawFiles::writeFile(encoded, theirs, 0600));
            // The user's own file only when the tests do not run as root.
            if (::geteuid() != 0)
                QVERIFY(::chmod(encoded.constData(), 0) == 0);
        }
        const QString path = m_path;
        const Unprivileged::Outcome outcome = Unprivileged::run([&]() -> QByteArray {
            SettingsStore store(path);
            store.registerDefaults({{Key, QStringLiteral("default")}});
            if (!store.isUnreadable())
                return "read as if it were readable";
            if (!store.failure().startsWith(QStringLiteral("Couldn't read ") + path + QStringLiteral(": ")))
                return "why: " + store.failure().toUtf8();
            if (store.stringValue(Key) != QStringLiteral("default"))
                return "not the default: " + store.stringValue(Key).toUtf8();
            QSignalSpy failed(&store, &SettingsStore::writeFailed);
            store.setString(Key, QStringLiteral("mine"));
            if (store.stringValue(Key) != QStringLiteral("mine"))
                return "the change is not in effect";
            if (!store.hasUnsavedChanges() || store.writePending())
                return "the change counts as saved";
            if (failed.count() != 0)
                return "said again";
            if (!folder)
                return {};
            if (!QDir().rmdir(path) || !RawFiles::writeFile(QFile::encodeName(path), theirs))
                return "the folder could not make way";
            if (!store.writePending() || store.hasUnsavedChanges() || !store.failure().isEmpty())
                return "not written once readable: " + store.failure().toUtf8();
            const QByteArray now = RawFiles::readFile(QFile::encodeName(path));
            if (!now.contains("settings.someKey=mine") || !now.contains("settings.other=kept"))
                return "not merged: " + now;
            return {};
        });
        if (!outcome.ran)
            QSKIP(outcome.why.constData());
        QVERIFY2(outcome.failure.isEmpty(), outcome.failure.constData());
        if (!folder) {
            QVERIFY(::chmod(encoded.constData(), 0600) == 0);
            QCOMPARE(RawFiles::readFile(encoded), theirs);
        }
        QCOMPARE(entries(), (QStringList{QStringLiteral("Quillmere.conf"), QStringLiteral("Quillmere.conf.lock")}));
    }

    // A settings file reached through a link is written only when the link leads to a regular file the user may
    // write (the user's own settings kept in a dotfiles folder); a file whose lines are not settings is not read as
    // settings at all. Either way the file the link leads to stays as it was.
    void aLinkAtTheFileIsWrittenOnlyToTheUsersSettings_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("outcome");
        const QByteArray settings("[General]\nsettings.other=kept\n");
        QTest::newRow("the user's settings in a dotfiles folder") << settings << 0600 << "written";
        QTest::newRow("a read-only file") << settings << 0444 << "not written";
        QTest::newRow("a text file") << QByteArray("Dear diary,\n\nthe day = fine.\nThe end\n") << 0644 << "unreadable";
    }
    void aLinkAtTheFileIsWrittenOnlyToTheUsersSettings()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, mode);
        QFETCH(QString, outcome);
        const QString target = m_dir->filePath(QStringLiteral("dotfiles/Quillmere.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(RawFiles::writeFile(QFile::encodeName(target), text, mode));
        QVERIFY(QFile::link(target, m_path));

        SettingsStore store(m_path);
        QCOMPARE(store.isUnreadable(), outcome == u"unreadable");
        if (outcome == u"unreadable")
            QCOMPARE(store.failure(), QStringLiteral("Couldn't read %1: its line 1 is not a setting").arg(m_path));
        else
            QCOMPARE(store.stringValue(QStringLiteral("settings.other")), QStringLiteral("kept"));
        QSignalSpy failed(&store, &SettingsStore::writeFailed);
        store.setString(Key, QStringLiteral("mine"));
        QCOMPARE(store.stringValue(Key), QStringLiteral("mine"));
        QCOMPARE(store.hasUnsavedChanges(), outcome != u"written");
        QVERIFY(QFileInfo(m_path).isSymLink());
        if (outcome == u"written") {
            QCOMPARE(FixtureTree::contents(target), text + "settings.someKey=mine\n");
            return;
        }
        QCOMPARE(FixtureTree::contents(target), text);
        // Said by the window at the start when unreadable; a write that fails is said here.
        QCOMPARE(failed.count(), outcome == u"not written" ? 1 : 0);
        if (outcome == u"not written")
            QVERIFY2(store.failure().contains(QStringLiteral("which you may not write to")),
                     qPrintable(store.failure()));
    }

    // Only the lines of the keys the store changes are written anew: a key or a value that is not UTF-8, a comment,
    // the spacing of a hand edit and the order of the lines stay byte for byte.
    void theBytesOfKeysNotChangedStay()
    {
        const QByteArray before("; my settings\n[General]\ncaf\xe9=\xff\xfe odd value\nsettings.flag = true   ; kept\n"
                                "# a note\nweird%20key=1\n\n[Window]\nsize=1280\n");
        QVERIFY(RawFiles::writeFile(QFile::encodeName(m_path), before, 0600));
        SettingsStore store(m_path);
        QVERIFY(!store.isUnreadable());
        QVERIFY(store.boolValue(QStringLiteral("settings.flag")));
        store.setString(Key, QStringLiteral("new"));
        store.setBool(QStringLiteral("settings.flag"), false);
        store.setString(QStringLiteral("Window/state"), QStringLiteral("max"));
        QCOMPARE(FixtureTree::contents(m_path),
                 QByteArray("; my settings\n[General]\ncaf\xe9=\xff\xfe odd value\nsettings.flag=false; kept\n"
                            "# a note\nsettings.someKey=new\nweird%20key=1\n\n[Window]\nsize=1280\nstate=max\n"));
        store.remove(QStringLiteral("weird key"));
        QCOMPARE(FixtureTree::contents(m_path),
                 QByteArray("; my settings\n[General]\ncaf\xe9=\xff\xfe odd value\nsettings.flag=false; kept\n"
                            "# a note\nsettings.someKey=new\n\n[Window]\nsize=1280\nstate=max\n"));
    }

    // A write that takes in a key another copy of the program changed says that key changed, so whatever shows it
    // (the File Browser's hidden files) follows the store.
    void aKeyAnotherCopyChangedIsSaidChanged()
    {
        const QString hidden = QStringLiteral("fileBrowser.showHidden");
        SettingsStore mine(m_path);
        SettingsStore other(m_path);
        mine.registerDefaults({{hidden, false}});
        mine.setString(QStringLiteral("settings.gone"), QStringLiteral("1"));
        other.setBool(hidden, true);
        other.remove(QStringLiteral("settings.gone"));
        QSignalSpy changed(&mine, &SettingsStore::changed);
        mine.setString(Key, QStringLiteral("mine"));
        QCOMPARE(mine.boolValue(hidden), true);
        QStringList keys;
        for (const QList<QVariant> &arguments : std::as_const(changed))
            keys.append(arguments.first().toString());
        keys.sort();
        QCOMPARE(keys, (QStringList{hidden, QStringLiteral("settings.gone"), Key}));
    }

    // A value continued on the next line with a backslash or quoted over two lines, and text after a group's header
    // on its line, are settings to QSettings: read as QSettings reads them, never unreadable. A change rewrites only
    // its own line, whatever the forms around it (a key of [General] holding a slash keeps its form; the key also
    // spelt with a slash too many, which QSettings never finds it by; a value that reads as NaN, which equals
    // nothing; two byte order marks before the first key), and the file is never written whole.
    void handWrittenFormsAreSettingsAndKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("a new key after a continued value")
            << QByteArray("[General]\nlong=first \\\n  second\nz=1\n") << "m"
            << QByteArray("[General]\nlong=first \\\n  second\nm=new\nz=1\n");
        QTest::newRow("a new key after a value continued at the end")
            << QByteArray("[General]\npath=one\\\n") << "zz" << QByteArray("[General]\npath=one\\\n\nzz=new\n");
        QTest::newRow("a new key after a value continued at the end past a lone CR")
            << QByteArray("[General]\rpath=one\\\r") << "zz" << QByteArray("[General]\rpath=one\\\r\n\nzz=new\n");
        QTest::newRow("a new key after a backslash at the very end")
            << QByteArray("[General]\nk=1\\") << "m" << QByteArray("[General]\nk=1\\\n\nm=new\n");
        QTest::newRow("a change after a value quoted over two lines")
            << QByteArray("[General]\nnote=\"two\nlines\"\nz=1\n") << "z"
            << QByteArray("[General]\nnote=\"two\nlines\"\nz=new\n");
        QTest::newRow("a new key after a quote left open at the end")
            << QByteArray("[General]\nk=\"open\n") << "m" << QByteArray("[General]\nm=new\nk=\"open\n");
        QTest::newRow("a new group after a quote left open at the end")
            << QByteArray("[Window]\nsize=\"1280\n") << "Zed/k"
            << QByteArray("[Zed]\nk=new\n\n[Window]\nsize=\"1280\n");
        QTest::newRow("text after a group's header")
            << QByteArray("[Window] ; main window\nsize=1280\n[Other] stray words\nk=1\n") << "Window/state"
            << QByteArray("[Window] ; main window\nsize=1280\nstate=new\n[Other] stray words\nk=1\n");
        QTest::newRow("a key of [General] holding a slash")
            << QByteArray("[General]\nFileBrowser\\ShowHidden=true\nkeep=1\n") << "FileBrowser/ShowHidden"
            << QByteArray("[General]\nFileBrowser\\ShowHidden=new\nkeep=1\n");
        QTest::newRow("a new key beside one of [General] holding a slash")
            << QByteArray("[General]\nFileBrowser\\ShowHidden=true\nkeep=1\n") << "FileBrowser/Sort"
            << QByteArray("[General]\nFileBrowser\\ShowHidden=true\nkeep=1\n\n[FileBrowser]\nSort=new\n");
        QTest::newRow("a change of a key spaced from a byte order mark")
            << QByteArray("\xef\xbb\xbf \tkey=1\nz=1\n") << " \tkey" << QByteArray("\xef\xbb\xbf \tkey=new\nz=1\n");
        const QString hidden = QStringLiteral("FileBrowser/ShowHidden");
        QTest::newRow("[FileBrowser/]") << QByteArray("[FileBrowser/]\nShowHidden=true\n; mine\n") << hidden
                                        << QByteArray(
                                               "[FileBrowser]\nShowHidden=new\n\n[FileBrowser/]\nShowHidden=true\n"
                                               "; mine\n");
        QTest::newRow("[/FileBrowser]") << QByteArray("[/FileBrowser]\nShowHidden=true\n; mine\n") << hidden
                                        << QByteArray("[/FileBrowser]\nShowHidden=true\n; mine\n\n[FileBrowser]\n"
                                                      "ShowHidden=new\n");
        QTest::newRow("FileBrowser//ShowHidden")
            << QByteArray("[General]\nFileBrowser\\\\ShowHidden=true\n; mine\n") << hidden
            << QByteArray("[General]\nFileBrowser\\\\ShowHidden=true\n; mine\n\n[FileBrowser]\nShowHidden=new\n");
        QTest::newRow("ShowHidden/") << QByteArray("[FileBrowser]\nShowHidden/=true\n; mine\n") << hidden
                                     << QByteArray("[FileBrowser]\nShowHidden=new\nShowHidden/=true\n; mine\n");
        QTest::newRow("[]") << QByteArray("[]\nFileBrowser\\ShowHidden=true\n; mine\n") << hidden
                            << QByteArray(
                                   "[]\nFileBrowser\\ShowHidden=true\n; mine\n\n[FileBrowser]\nShowHidden=new\n");
        QTest::newRow("both spellings")
            << QByteArray("[FileBrowser]\nShowHidden=false\n[FileBrowser/]\nShowHidden=true\n") << hidden
            << QByteArray("[FileBrowser]\nShowHidden=new\n[FileBrowser/]\nShowHidden=true\n");
        const QByteArray nan("ratio=@Variant(\\0\\0\\0\\x6\\x7f\\xf8\\0\\0\\0\\0\\0\\0)\n");
        QTest::newRow("a value that reads as NaN")
            << QByteArray("[General]\n" + nan + "; mine\n") << QStringLiteral("settings.someKey")
            << QByteArray("[General]\n" + nan + "settings.someKey=new\n; mine\n");
        QTest::newRow("two byte order marks")
            << QByteArray("\xef\xbb\xbf\xef\xbb\xbfkey=1\n; mine\n") << QStringLiteral("zed")
            << QByteArray("zed=new\n\xef\xbb\xbf\xef\xbb\xbfkey=1\n; mine\n");
    }
    void handWrittenFormsAreSettingsAndKeepTheirBytes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        QFETCH(QByteArray, expected);
        MemoryLogSink log;
        QVERIFY(RawFiles::writeFile(QFile::encodeName(m_path), text, 0600));
        const QVariantMap before = qtValues(m_dir->path(), text);
        QVERIFY(!before.isEmpty());

        SettingsStore store(m_path);
        QVERIFY2(!store.isUnreadable(), qPrintable(store.failure()));
        for (auto value = before.cbegin(); value != before.cend(); ++value)
            QCOMPARE(streamed(store.value(value.key())), streamed(value.value()));
        store.setString(key, QStringLiteral("new"));
        QVERIFY2(!store.hasUnsavedChanges(), qPrintable(store.failure()));
        QCOMPARE(FixtureTree::contents(m_path), expected);
        QVERIFY(!log.contains(QStringLiteral("is written whole")));
        // As QSettings reads it: the key, and every spelling it is looked up by, hold the new value.
        QVariantMap after = before;
        for (auto value = after.begin(); value != after.end(); ++value) {
            if (value.key().split(u'/', Qt::SkipEmptyParts).join(u'/') == key)
                value.value() = QStringLiteral("new");
        }
        after.insert(key, QStringLiteral("new"));
        QCOMPARE(streamed(qtValues(m_dir->path(), expected)), streamed(after));
    }

    // Every settings file QSettings would read at the start (the user's own and each fallback: the organization's
    // file, and the program's and the organization's files in each of $XDG_CONFIG_DIRS) is read by the program,
    // bounded and without waiting: a FIFO there never holds the start up, a file of 2 GiB is refused unread. Each
    // is said; what the other fallbacks set still applies.
    void settingsFilesAreReadBoundedAndWithoutWaiting_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fifo");
        const QStringList files{
            QStringLiteral("home/Quillmere/Quillmere.ini"),  QStringLiteral("home/Quillmere.ini"),
            QStringLiteral("first/Quillmere/Quillmere.ini"), QStringLiteral("second/Quillmere/Quillmere.ini"),
            QStringLiteral("first/Quillmere.ini"),           QStringLiteral("second/Quillmere.ini")};
        for (const QString &file : files) {
            QTest::addRow("a FIFO at %s", qPrintable(file)) << file << true;
            QTest::addRow("2 GiB at %s", qPrintable(file)) << file << false;
        }
    }
    void settingsFilesAreReadBoundedAndWithoutWaiting()
    {
        QFETCH(QString, file);
        QFETCH(bool, fifo);
        const QString root = m_dir->path();
        const SettingsRoots roots(root, root + QStringLiteral("/first:") + root + QStringLiteral("/second"));
        const QStringList fallbacks{QStringLiteral("home/Quillmere.ini"),
                                    QStringLiteral("first/Quillmere/Quillmere.ini"),
                                    QStringLiteral("second/Quillmere/Quillmere.ini"),
                                    QStringLiteral("first/Quillmere.ini"), QStringLiteral("second/Quillmere.ini")};
        for (const QString &other : fallbacks) {
            QVERIFY(QDir().mkpath(QFileInfo(root + u'/' + other).path()));
            if (other != file)
                QVERIFY(RawFiles::writeFile(QFile::encodeName(root + u'/' + other),
                                            "[General]\nsettings.fallback=theirs\n"));
        }
        const QString path = root + u'/' + file;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QByteArray encoded = QFile::encodeName(path);
        if (fifo) {
            QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);
        } else {
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2) * 1024 * 1024 * 1024));
        }

        const std::optional<qint64> readBefore = bytesRead();
        std::unique_ptr<SettingsStore> store;
        std::atomic<bool> made{false};
        QThread *const here = QThread::currentThread();
        std::thread starting([&] {
            store = std::make_unique<SettingsStore>();
            store->moveToThread(here);
            made = true;
        });
        const QDeadlineTimer deadline(30000);
        while (!made && !deadline.hasExpired())
            QThread::msleep(5);
        if (!made) {
            // Held up at the FIFO: a writer lets it go, so the test can end.
            const int writer = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            starting.join();
            if (writer >= 0)
                ::close(writer);
            QFAIL("the start waited at the FIFO");
        }
        starting.join();
        if (const std::optional<qint64> readAfter = bytesRead(); readBefore && readAfter)
            QVERIFY2(*readAfter - *readBefore < 64 * 1024 * 1024,
                     qPrintable(QString::number(*readAfter - *readBefore)));

        const QString why = fifo ? QStringLiteral("it isn't a regular file (a FIFO, a device or a socket)")
                                 : QStringLiteral("it is larger than 16 MiB");
        const QString said = QStringLiteral("Couldn't read %1: %2").arg(path, why);
        if (file == u"home/Quillmere/Quillmere.ini") {
            QVERIFY(store->isUnreadable());
            QCOMPARE(store->failure(), said);
            QCOMPARE(store->unreadFallbacks(), QStringList());
        } else {
            QVERIFY2(!store->isUnreadable(), qPrintable(store->failure()));
            QCOMPARE(store->unreadFallbacks(), QStringList{said});
        }
        QCOMPARE(store->stringValue(QStringLiteral("settings.fallback")), QStringLiteral("theirs"));
    }

    // Two copies of the program on one settings file (two logins on one home), each changing its own key many
    // times at once: they take turns, and the file keeps the last value of each.
    void twoCopiesChangingTheirOwnKeysKeepBoth()
    {
        constexpr int Count = 200;
        const QStringList keys{QStringLiteral("first.choice"), QStringLiteral("second.choice")};
        QVERIFY(RawFiles::writeFile(QFile::encodeName(m_path), "; by hand\n[General]\nkept=1\n", 0600));
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const QString &key : keys) {
            writers.push_back(std::make_unique<QProcess>());
            writers.back()->start(HelperProgram::path(QStringLiteral("settings-writer")),
                                  {m_path, key, QString::number(Count)});
            QVERIFY(writers.back()->waitForStarted(10000));
        }
        for (const auto &writer : writers) {
            while (!writer->canReadLine())
                QVERIFY(writer->waitForReadyRead(10000));
            QCOMPARE(writer->readLine(), QByteArray("ready\n"));
        }
        for (const auto &writer : writers) {
            writer->write("go\n");
            QVERIFY(writer->waitForBytesWritten(10000));
        }
        for (const auto &writer : writers) {
            QVERIFY(writer->waitForFinished(120000));
            QCOMPARE(writer->exitCode(), 0);
            QCOMPARE(writer->readAllStandardOutput(), QByteArray("written\n"));
        }
        const SettingsStore reopened(reopenedPath());
        for (const QString &key : keys)
            QCOMPARE(reopened.stringValue(key), QString::number(Count - 1));
        QCOMPARE(reopened.stringValue(QStringLiteral("kept")), QStringLiteral("1"));
        QVERIFY(FixtureTree::contents(m_path).startsWith("; by hand\n[General]\n"));
    }

    // A lock file that can never be locked (a folder, a link, a FIFO in its place) is kept under another name, as
    // the history's is, and a new one is made: the write goes through.
    void aLockThatCanNeverBeLockedIsSetAside_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link") << "link";
        QTest::newRow("a FIFO") << "fifo";
    }
    void aLockThatCanNeverBeLockedIsSetAside()
    {
        QFETCH(QString, what);
        MemoryLogSink log;
        SettingsStore store(m_path);
        const QByteArray lock = QFile::encodeName(store.lockFileName());
        QCOMPARE(store.lockFileName(), m_path + QStringLiteral(".lock"));
        if (what == u"folder")
            QVERIFY(RawFiles::makeFolder(lock));
        else if (what == u"link")
            QVERIFY(RawFiles::makeLink(QFile::encodeName(m_dir->filePath(QStringLiteral("elsewhere"))), lock));
        else
            QVERIFY(::mkfifo(lock.constData(), 0600) == 0);
        struct stat before
        {
        };
        QVERIFY(::lstat(lock.constData(), &before) == 0);

        store.setString(Key, QStringLiteral("mine"));
        QVERIFY2(!store.hasUnsavedChanges(), qPrintable(store.failure()));
        QCOMPARE(SettingsStore(reopenedPath()).stringValue(Key), QStringLiteral("mine"));
        QString aside;
        QCOMPARE(setAsideLock(&aside).st_ino, before.st_ino);
        QVERIFY(log.contains(QStringLiteral("Kept the unusable Quillmere.conf.lock as ") + aside));
    }

    // A settings file (the user's own, or a fallback in $XDG_CONFIG_DIRS) that holds a value nested thirty thousand
    // deep, which QSettings would read until the stack ran out, is read: that value as unset, and said; the other
    // values as they are, and a change is written beside it, the deep line kept.
    void aValueNestedTooDeepIsSaidAndPassedOver_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::newRow("the user's file") << false;
        QTest::newRow("a fallback in $XDG_CONFIG_DIRS") << true;
    }
    void aValueNestedTooDeepIsSaidAndPassedOver()
    {
        QFETCH(bool, fallback);
        const QString root = m_dir->path();
        const SettingsRoots roots(root, root + QStringLiteral("/system"));
        const QString path = root
            + (fallback ? QStringLiteral("/system/Quillmere/Quillmere.ini")
                        : QStringLiteral("/home/Quillmere/Quillmere.ini"));
        const QByteArray deep = "[General]\ndeep=@Variant(" + QByteArray("\\0\\0\\0\\t\\0\\0\\0\\x1").repeated(30000)
            + "\\0\\0\\0\\n\\0\\0\\0\\0)\nsettings.kept=1\n";
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(RawFiles::writeFile(QFile::encodeName(path), deep, 0600));

        SettingsStore store;
        QVERIFY2(!store.isUnreadable(), qPrintable(store.failure()));
        QCOMPARE(
            store.unreadValues(),
            QStringList{QStringLiteral("Couldn't read the value of deep in %1: it is nested more than %2 levels deep")
                            .arg(path)
                            .arg(StreamedVariant::MostDepth)});
        QCOMPARE(store.stringValue(QStringLiteral("settings.kept")), QStringLiteral("1"));
        QCOMPARE(store.stringValue(QStringLiteral("deep")), QString());
        store.setString(Key, QStringLiteral("mine"));
        QVERIFY2(!store.hasUnsavedChanges(), qPrintable(store.failure()));
        QCOMPARE(FixtureTree::contents(path), fallback ? deep : deep + "settings.someKey=mine\n");
    }

    // Another copy of the program holds the lock: a change does not wait for it. It is in effect at once and
    // written as soon as the lock is free, without another change; a wait that lasts is said once. A quit that
    // asks for what is pending is told at once.
    void aChangeWaitsForTheLockWithoutHoldingTheThread()
    {
        QVERIFY(RawFiles::writeFile(QFile::encodeName(m_path), "[General]\nsettings.kept=1\n", 0600));
        SettingsStore store(m_path);
        QSignalSpy failed(&store, &SettingsStore::writeFailed);
        auto other = std::make_unique<FileLock>(store.lockFileName());
        QCOMPARE(other->lock(0), FileLock::State::Locked);

        store.setString(Key, QStringLiteral("mine"));
        QCOMPARE(store.stringValue(Key), QStringLiteral("mine"));
        QVERIFY(store.hasUnsavedChanges());
        QVERIFY(store.isWaitingForLock());
        QVERIFY(!FixtureTree::contents(m_path).contains("mine"));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5 * SettingsStore::LockWaitMs);
        QVERIFY2(failed.at(0).at(0).toString().contains(QStringLiteral("another copy of Quillmere")),
                 qPrintable(failed.at(0).at(0).toString()));
        store.setString(QStringLiteral("settings.second"), QStringLiteral("too"));
        QVERIFY(!store.writePending());
        QVERIFY2(store.failure().startsWith(QStringLiteral("Couldn't lock %1: ").arg(store.lockFileName())),
                 qPrintable(store.failure()));

        other.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!store.hasUnsavedChanges(), 10000);
        QVERIFY(!store.isWaitingForLock());
        QVERIFY(store.failure().isEmpty());
        QCOMPARE(failed.count(), 1);
        const QByteArray written = FixtureTree::contents(m_path);
        QVERIFY2(written.contains("settings.someKey=mine") && written.contains("settings.second=too")
                     && written.contains("settings.kept=1"),
                 written.constData());
    }

    // What writers that died mid-write left beside the file (QSettings' scratch copy and what it makes beside it,
    // the new file that was to replace the settings) goes with the next write; names that are not a writer's own
    // stay, and nothing goes while another writer holds the lock.
    void aDeadWritersScratchFilesGoWithTheNextWrite()
    {
        QVERIFY(RawFiles::writeFile(QFile::encodeName(m_path), "[General]\nsettings.kept=1\n", 0600));
        const QStringList dead{
            QStringLiteral(".Quillmere.conf.1k2j3h.tmp"), QStringLiteral(".Quillmere.conf.1k2j3h.tmp.lock"),
            QStringLiteral(".Quillmere.conf.1k2j3h.tmp.aB3dE9"), QStringLiteral(".Quillmere.conf.0a9zz1q.new")};
        const QStringList others{QStringLiteral(".Quillmere.conf.notes"), QStringLiteral("Quillmere.conf.1k2j3h.tmp"),
                                 QStringLiteral(".Other.conf.1k2j3h.tmp"),
                                 QStringLiteral(".Quillmere.conf.1k2j3h.tmpx")};
        for (const QString &name : dead + others)
            QVERIFY(RawFiles::writeFile(QFile::encodeName(m_dir->filePath(name)), "partial", 0600));
        SettingsStore store(m_path);
        auto other = std::make_unique<FileLock>(store.lockFileName());
        QCOMPARE(other->lock(0), FileLock::State::Locked);
        store.setString(Key, QStringLiteral("mine"));
        for (const QString &name : dead)
            QVERIFY2(QFile::exists(m_dir->filePath(name)), qPrintable(name));

        other.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!store.hasUnsavedChanges(), 10000);
        QStringList expected = others;
        expected << QStringLiteral("Quillmere.conf") << QStringLiteral("Quillmere.conf.lock");
        expected.sort();
        QStringList left = entries();
        left.sort();
        QCOMPARE(left, expected);
    }

    // A lock file the user may not open (one left by a run as the administrator with this home, of mode 0600) can
    // never be locked: it is set aside, kept whole, and the change written, though the folder is the user's.
    void aLockTheUserCannotOpenIsSetAside()
    {
        if (::geteuid() != 0)
            QSKIP("a lock file of another user needs the tests to run as root");
        QVERIFY(Unprivileged::handOver(QFile::encodeName(m_dir->path())));
        const QString lock = m_path + QStringLiteral(".lock");
        QVERIFY(RawFiles::writeFile(QFile::encodeName(lock), "", 0600));
        struct stat before
        {
        };
        QVERIFY(::lstat(QFile::encodeName(lock).constData(), &before) == 0);
        QCOMPARE(before.st_uid, uid_t(0));
        const QString path = m_path;
        const Unprivileged::Outcome outcome = Unprivileged::run([&]() -> QByteArray {
            SettingsStore store(path);
            store.setString(Key, QStringLiteral("mine"));
            if (store.hasUnsavedChanges())
                return "not written: " + store.failure().toUtf8();
            if (!RawFiles::readFile(QFile::encodeName(path)).contains("settings.someKey=mine"))
                return "not in the file";
            return {};
        });
        if (!outcome.ran)
            QSKIP(outcome.why.constData());
        QVERIFY2(outcome.failure.isEmpty(), outcome.failure.constData());
        QString aside;
        const struct stat kept = setAsideLock(&aside);
        QCOMPARE(kept.st_ino, before.st_ino);
        QCOMPARE(kept.st_uid, uid_t(0));
    }

private:
    // The lock file set aside beside the settings file, as it is now, with its name in name; all zeros unless there is
    // exactly one.
    struct stat setAsideLock(QString *name) const
    {
        struct stat status
        {
        };
        const QStringList asides =
            QDir(m_dir->path())
                .entryList({QStringLiteral("Quillmere.conf.lock.unusable-*")}, QDir::AllEntries | QDir::System);
        if (asides.size() == 1 && ::lstat(QFile::encodeName(m_dir->filePath(asides.first())).constData(), &status) == 0)
            *name = asides.first();
        else
            status = {};
        return status;
    }

    // A value, or values, as QDataStream writes them: two values that equal nothing (NaN) are still the same.
    static QByteArray streamed(const QVariant &value)
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        return bytes;
    }

    QStringList entries() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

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
