/*
 * Checks that a copy across file systems into a folder first clears the partial copies a crash or
 * kill left there. It keeps any partial a live copy is still making, any name that only looks like
 * a partial, and whatever links lead to. Each data row sets up one kind of leftover in out and
 * snapshots it along with the linked-to folder elsewhere. The test then clears the record of swept
 * folders, moves item.txt into out and compares. HeldCopy pauses a real copy on a worker thread
 * through NoReplaceMove's step hook, so its partial exists while the sweep runs.
 */
#include "CutShortCopy.h"
#include "RawFiles.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/InFlightRecord.h"
#include "platform/NoReplaceMove.h"
#include "platform/PartialCopies.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char Prefix[] = ".quillmere-partial-";

// A copy of this process held at its first look at its stop flag, its partial copy begun beside the target.
class HeldCopy
{
public:
    // Publishes this object before installing the hook and starting the thread, so the first hook
    // call already finds it; the copy runs on names decoded from raw bytes.
    HeldCopy(const QByteArray &from, const QByteArray &to)
    {
        s_current.store(this);
        NoReplaceMove::setStepHookForTesting(&HeldCopy::hold);
        m_thread = std::thread([this, from, to] {
            m_outcome = NoReplaceMove::copyThenRemove(FileName::decode(from), FileName::decode(to));
        });
    }
    // Joins the worker before taking the hook and the pointer away, so no hook call can run after
    // this object is cleared.
    ~HeldCopy()
    {
        finish();
        NoReplaceMove::setStepHookForTesting(nullptr);
        s_current.store(nullptr);
    }
    HeldCopy(const HeldCopy &) = delete;
    HeldCopy &operator=(const HeldCopy &) = delete;

    // False if the worker has not reached the hook within 5 seconds.
    bool waitUntilHeld() { return m_held.tryAcquire(1, 5000); }
    // Clearing m_holding first lets a worker that has not yet reached the hook pass straight
    // through, and releasing m_go frees one already waiting. A second call finds the thread joined
    // and returns the outcome stored by the first.
    MoveOutcome finish()
    {
        m_holding.store(false);
        if (m_thread.joinable()) {
            m_go.release();
            m_thread.join();
        }
        return m_outcome;
    }

private:
    // Installed process-wide, so the test's own copyThenRemove calls it too. Only the first call,
    // which flips m_holding from true to false, signals m_held and blocks on m_go; every later
    // call returns at once.
    static void hold()
    {
        HeldCopy *copy = s_current.load();
        if (!copy || !copy->m_holding.exchange(false))
            return;
        copy->m_held.release();
        copy->m_go.acquire();
    }

    // The hook takes no argument, so the one live HeldCopy is reached through this pointer; it is
    // null once that object is destroyed.
    static inline std::atomic<HeldCopy *> s_current{nullptr};
    std::atomic<bool> m_holding{true};
    QSemaphore m_held;
    QSemaphore m_go;
    std::thread m_thread;
    MoveOutcome m_outcome;
};

QList<QByteArray> partialNames(const QByteArray &folder)
{
    QList<QByteArray> partials;
    for (const QByteArray &name : RawFiles::names(folder)) {
        if (name.startsWith(Prefix))
            partials.append(name);
    }
    return partials;
}

} // namespace

// A partial copy a crash left goes the next time a copy across file systems goes into its folder; nothing
// else there is touched, and nothing a link leads to.
class PartialCopiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leftoverGoesWithTheNextCopy_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("name"); // empty: the copy makes its own
        QTest::addColumn<bool>("removed");
        // The rows expect Prefix followed by one to sixteen lowercase hex digits to count as a
        // partial, so capitals, a seventeenth digit, an extension, a word or no digits keep the
        // name.
        QTest::newRow("partial file") << QByteArray("file") << Prefix + QByteArray("3f2a9c") << true;
        QTest::newRow("partial a killed copy left") << QByteArray("killed copy") << QByteArray() << true;
        QTest::newRow("partial folder tree") << QByteArray("tree") << Prefix + QByteArray("ffffffffffffffff") << true;
        // The link itself goes, while the check on elsewhere shows that nothing it leads to was
        // touched.
        QTest::newRow("link named like a partial") << QByteArray("link") << Prefix + QByteArray("0") << true;
        QTest::newRow("similar name with an extension")
                << QByteArray("file") << Prefix + QByteArray("3f2a9c.txt") << false;
        QTest::newRow("similar name in words") << QByteArray("file") << Prefix + QByteArray("notes") << false;
        QTest::newRow("similar name in capitals") << QByteArray("file") << Prefix + QByteArray("3F2A9C") << false;
        QTest::newRow("similar name with too many digits")
                << QByteArray("file") << Prefix + QByteArray("0123456789abcdef0") << false;
        QTest::newRow("similar name without digits") << QByteArray("tree") << QByteArray(Prefix) << false;
        // A partial this process is still writing through HeldCopy stays, and so does one that
        // another run's InFlightRecord step has noted.
        QTest::newRow("partial of a copy in progress") << QByteArray("in progress") << QByteArray() << false;
        QTest::newRow("partial another live process is making")
                << QByteArray("live run") << Prefix + QByteArray("5e1f") << false;
    }
    void leftoverGoesWithTheNextCopy()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, name);
        QFETCH(bool, removed);
        TempFolder dir;
        const QByteArray out = dir.bytes() + "/out";
        const QByteArray elsewhere = dir.bytes() + "/elsewhere";
        QVERIFY(RawFiles::makeFolder(out));
        QVERIFY(RawFiles::makeFolder(elsewhere) && RawFiles::writeFile(elsewhere + "/keep.txt", "keep")
                && RawFiles::makeFolder(elsewhere + "/inner")
                && RawFiles::writeFile(elsewhere + "/inner/deep", "deep"));

        std::unique_ptr<HeldCopy> held;
        // The record of a run of another process on the same home, alive.
        std::unique_ptr<InFlightRecord> liveRecord;
        // Destroyed in reverse order of declaration, so the step ends before its scope, and the
        // scope before the record.
        std::unique_ptr<InFlightRecord::Scope> liveScope;
        std::unique_ptr<InFlightRecord::Step> liveStep;
        if (kind == "file") {
            QVERIFY(RawFiles::writeFile(out + '/' + name, "half a copy"));
        } else if (kind == "tree") {
            const QByteArray tree = out + '/' + name;
            QVERIFY(RawFiles::makeFolder(tree) && RawFiles::writeFile(tree + "/a.txt", "a")
                    && RawFiles::makeFolder(tree + "/sub") && RawFiles::writeFile(tree + "/sub/b.txt", "b")
                    && RawFiles::makeLink(elsewhere, tree + "/sub/to elsewhere")
                    && RawFiles::makeLink(elsewhere + "/keep.txt", tree + "/keep link"));
            // Copied read-only folders are read-only in the partial too.
            QCOMPARE(::chmod((tree + "/sub").constData(), 0555), 0);
        } else if (kind == "live run") {
            liveRecord = std::make_unique<InFlightRecord>();
            liveScope = std::make_unique<InFlightRecord::Scope>(liveRecord.get());
            liveStep = std::make_unique<InFlightRecord::Step>();
            liveStep->notePartialCopy(out, name);
            QVERIFY(RawFiles::writeFile(out + '/' + name, "a copy going on"));
        } else if (kind == "link") {
            QVERIFY(RawFiles::makeLink(elsewhere, out + '/' + name));
        } else if (kind == "killed copy") {
            // 4 << 20 is 4194304 bytes, enough for CutShortCopy to stop the copy part way;
            // afterwards the target name must not exist, only its partial.
            QVERIFY(RawFiles::writeFile(dir.bytes() + "/big.bin", QByteArray(4 << 20, '\x42')));
            QVERIFY(CutShortCopy::run(dir.bytes() + "/big.bin", out + "/big.bin"));
            QVERIFY(!RawFiles::exists(out + "/big.bin"));
        } else {
            QVERIFY(RawFiles::writeFile(dir.bytes() + "/held.txt", "held"));
            held = std::make_unique<HeldCopy>(dir.bytes() + "/held.txt", out + "/held.txt");
            QVERIFY(held->waitUntilHeld());
        }
        // Rows that give no name expect exactly one partial in out and take its name.
        if (name.isEmpty()) {
            const QList<QByteArray> partials = partialNames(out);
            QCOMPARE(partials.size(), 1);
            name = partials.constFirst();
        }
        const auto leftover = RawFiles::snapshot(out + '/' + name);
        const auto elsewhereBefore = RawFiles::snapshot(elsewhere);
        QVERIFY(RawFiles::writeFile(dir.bytes() + "/item.txt", "moving"));

        // Every folder is new to this process, as after a restart.
        PartialCopies::forgetSweptFoldersForTesting();
        const MoveOutcome outcome = NoReplaceMove::copyThenRemove(FileName::decode(dir.bytes() + "/item.txt"),
                                                                  FileName::decode(out + "/item.txt"));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(RawFiles::readFile(out + "/item.txt"), QByteArray("moving"));
        // The row's removed flag decides whether the leftover is gone; a leftover that stays must
        // match its snapshot entry for entry.
        QCOMPARE(RawFiles::exists(out + '/' + name), !removed);
        if (!removed)
            QCOMPARE(RawFiles::snapshot(out + '/' + name), leftover);
        // The tree row's links and the link row lead into elsewhere; its unchanged snapshot shows
        // the sweep removed the links and not their targets.
        QCOMPARE(RawFiles::snapshot(elsewhere), elsewhereBefore);

        // Only the in-progress row sets held; released after the sweep, its copy must still finish
        // and leave no partial behind.
        if (held) {
            const MoveOutcome finished = held->finish();
            QVERIFY2(finished.ok, qPrintable(finished.message));
            QCOMPARE(RawFiles::readFile(out + "/held.txt"), QByteArray("held"));
            QVERIFY(partialNames(out).isEmpty());
        }
    }
};

QUILLMERE_TEST(PartialCopiesTest)
#include "tst_PartialCopies.moc"
