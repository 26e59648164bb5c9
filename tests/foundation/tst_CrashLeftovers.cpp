/*
 * Starts the crash-run helper with HOME set to a temporary folder and reads its output until it
 * has said both "partial" and "reserved". It then kills the helper with SIGKILL. The leftovers are
 * counted next: one non-empty partial copy on a second file system, a Trash info record with no
 * item in Trash/files, and two run records under the state folder. Finally it points this process
 * at the same HOME and calls CrashLeftovers::removeNow, which must clear every leftover while the
 * source film and the protected file stay byte for byte as written.
 */
#include "HelperProgram.h"
#include "OwnChild.h"
#include "RawFiles.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "foundation/CrashLeftovers.h"
#include "platform/FileName.h"
#include "platform/PartialCopies.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// Keeps only the names PartialCopies recognises as partial copies, in the order RawFiles::names
// lists them.
QList<QByteArray> partialsIn(const QByteArray &folder)
{
    QList<QByteArray> partials;
    for (const QByteArray &name : RawFiles::names(folder)) {
        if (PartialCopies::isPartialName(name))
            partials.append(name);
    }
    return partials;
}

} // namespace

// A process killed in the middle of its runs, then a start: what the runs left half done goes, and every
// item is whole where it was.
class CrashLeftoversTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aStartAfterACrashRemovesWhatItsRunsLeft()
    {
        TempFolder dir;
        // The second file system holds the move target, where the killed run leaves its partial
        // copy. When none is available the test is skipped rather than failed.
        const std::unique_ptr<TempFolder> otherDisk = TempFolder::onOtherFileSystem(dir.bytes());
        if (!otherDisk)
            QSKIP("needs a second writable file system (/dev/shm)");
        const QByteArray home = dir.bytes() + "/home";
        const QByteArray state = home + "/.local/state";
        const QByteArray trash = home + "/.local/share/Trash";
        const QByteArray big = home + "/film.mkv";
        const QByteArray trashItem = home + "/protected.txt";
        QVERIFY(RawFiles::makeFolder(home));
        // 8 << 20 is 8 MiB of the byte 0x5a. Later the file is compared whole to prove the source
        // was not touched.
        const QByteArray film(8 << 20, '\x5a');
        QVERIFY(RawFiles::writeFile(big, film) && RawFiles::writeFile(trashItem, "kept"));

        QProcess crashing;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), FileName::decode(home));
        // Without these variables the XDG base directory defaults apply: state goes under
        // HOME/.local/state and the Trash under HOME/.local/share/Trash, matching the paths built
        // above.
        for (const char *name : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.remove(QString::fromLatin1(name));
        crashing.setProcessEnvironment(environment);
        crashing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        crashing.start(
            HelperProgram::path(QStringLiteral("crash-run")),
            {FileName::decode(big), FileName::decode(otherDisk->bytes() + "/film.mkv"), FileName::decode(trashItem)});
        QVERIFY2(crashing.waitForStarted(5000), qPrintable(crashing.errorString()));
        QByteArray said;
        // The loop stops once both markers have arrived, or when 10 s pass with no new output. The
        // check below then prints everything the helper said.
        while (!(said.contains("partial\n") && said.contains("reserved\n")) && crashing.waitForReadyRead(10000))
            said += crashing.readAllStandardOutput();
        QVERIFY2(said.contains("partial\n") && said.contains("reserved\n"), said.constData());
        // SIGKILL cannot be caught or handled, so the helper gets no chance to tidy up what its
        // runs started.
        QVERIFY(OwnChild::signal(crashing, SIGKILL));
        QVERIFY(crashing.waitForFinished(5000));

        // What the killed runs left: a partial copy on the other disk, a Trash record without its item.
        const QList<QByteArray> partials = partialsIn(otherDisk->bytes());
        QCOMPARE(partials.size(), 1);
        QVERIFY(RawFiles::readFile(otherDisk->bytes() + '/' + partials.constFirst()).size() > 0);
        QCOMPARE(RawFiles::names(trash + "/info"), QList<QByteArray>{"protected.txt.trashinfo"});
        QVERIFY(RawFiles::names(trash + "/files").isEmpty());
        QCOMPARE(RawFiles::names(state + "/Quillmere/runs").size(), 2);

        // The same HOME is set here, and no value is given for XDG_STATE_HOME, so removeNow looks
        // under the very state folder the helper wrote to.
        ScopedEnvironment started;
        started.set("HOME", home);
        started.set("XDG_STATE_HOME", std::nullopt);
        CrashLeftovers::removeNow();

        QVERIFY(RawFiles::names(otherDisk->bytes()).isEmpty());
        QVERIFY(RawFiles::names(trash + "/info").isEmpty());
        QVERIFY(RawFiles::names(state + "/Quillmere/runs").isEmpty());
        QCOMPARE(RawFiles::readFile(big), film);
        QCOMPARE(RawFiles::readFile(trashItem), QByteArray("kept"));
    }
};

QUILLMERE_TEST(CrashLeftoversTest)
#include "tst_CrashLeftovers.moc"
