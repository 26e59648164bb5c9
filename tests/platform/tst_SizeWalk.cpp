#include "BindMount.h"
#include "DescriptorLimit.h"
#include "DuReference.h"
#include "FakeLooks.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/DescriptorBudget.h"
#include "platform/FileName.h"
#include "platform/ProcessRegistry.h"
#include "platform/SizeWalk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace {

QByteArray bytes(const QString &path)
{
    return FileName::encode(path);
}

QList<qint64> duKibibytes(const QStringList &paths)
{
    return DuReference::sizes(paths);
}

qint64 duOf(const QString &path)
{
    return DuReference::size(path);
}

bool setModified(const QString &path, const QDateTime &when)
{
    struct utimbuf times {
    };
    times.actime = time_t(when.toSecsSinceEpoch());
    times.modtime = time_t(when.toSecsSinceEpoch());
    return ::utime(bytes(path).constData(), &times) == 0;
}

// Hard links inside and across folders, a sparse file, links to a big folder and to nothing, a FIFO, names that are not
// UTF-8, hold a line break or start with "-", an empty folder, 60 small folders.
void buildMixedTree(FixtureTree &tree)
{
    const QString shared = tree.file("mix/a/shared", 300000);
    QVERIFY(!tree.hardLink("mix/a/shared-again", shared).isEmpty());
    QVERIFY(!tree.hardLink("mix/b/x", shared).isEmpty());
    QVERIFY(!tree.sparseFile("mix/b/sparse", 50'000'000).isEmpty());
    tree.file("big/data", 2'000'000);
    QVERIFY(!tree.link("mix/link-to-big", tree.path("big")).isEmpty());
    QVERIFY(!tree.link("mix/dangling", tree.path("nowhere")).isEmpty());
    QVERIFY(!tree.fifo("mix/pipe").isEmpty());
    tree.file(FixtureTree::rawName("mix/caf\xe9/data"), 70000);
    tree.file("mix/line\nbreak/data", 9000);
    tree.file("mix/-dash", 5000);
    tree.folder("mix/empty");
    for (int i = 0; i < 60; ++i)
        tree.file(QStringLiteral("mix/many/m%1/f").arg(i), 100 * i);
}

// Stops the walk in stopWalk once it has looked at stopAfterLooks entries, counting every look.
std::atomic<SizeWalk *> s_walkToStop{nullptr};
std::atomic<int> s_looks{0};
constexpr int StopAfterLooks = 100;

void stopAfterSomeLooks(const char *, quint64 &, quint64 &, bool &)
{
    if (s_looks.fetch_add(1) + 1 == StopAfterLooks)
        s_walkToStop.load()->stop();
}

// Descriptors the process holds on items at or below root.
int openBelow(const QString &root)
{
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &descriptor : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(descriptor));
        if (target == root || target.startsWith(root + u'/'))
            ++count;
    }
    return count;
}

// A chain of depth folders named "d" below relative; the deepest one's path.
QString chain(FixtureTree &tree, const QString &relative, int depth)
{
    QString path = relative;
    for (int level = 0; level < depth; ++level)
        path += QStringLiteral("/d");
    return tree.folder(path).isEmpty() ? QString() : path;
}

} // namespace

class SizeWalkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { SizeWalk::setLookHookForTesting(nullptr); }

    void measuresAsDu_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("threads");
        QTest::newRow("mixed tree, one thread") << "mix" << 1;
        QTest::newRow("mixed tree, helpers") << "mix" << 4;
        QTest::newRow("folder not UTF-8") << FixtureTree::rawName("mix/caf\xe9") << 4;
        QTest::newRow("name with a line break") << "mix/line\nbreak" << 2;
        QTest::newRow("plain file") << "mix/-dash" << 2;
        QTest::newRow("sparse file") << "mix/b/sparse" << 2;
        QTest::newRow("link to a folder") << "mix/link-to-big" << 2;
        QTest::newRow("empty folder") << "mix/empty" << 2;
    }
    void measuresAsDu()
    {
        QFETCH(QString, relative);
        QFETCH(int, threads);
        FixtureTree tree;
        buildMixedTree(tree);
        if (QTest::currentTestFailed())
            return;
        SizeWalk walk(nullptr, threads);
        const SizeWalk::Totals totals = walk.measure(bytes(tree.path(relative)));
        QVERIFY(totals.exists);
        QCOMPARE(totals.kibibyteBytes(), duOf(tree.path(relative)));
    }

    void countsEveryKindOnce()
    {
        FixtureTree tree;
        buildMixedTree(tree);
        if (QTest::currentTestFailed())
            return;
        const SizeWalk::Totals totals = SizeWalk(nullptr, 3).measure(bytes(tree.path("mix")));
        QVERIFY(totals.isFolder);
        // shared, shared-again, x, sparse, caf\xe9/data, line\nbreak/data, -dash and the 60 in many.
        QCOMPARE(totals.files, 67);
        // a, b, caf\xe9, line\nbreak, empty, many and the 60 below it.
        QCOMPARE(totals.folders, 66);
        QCOMPARE(totals.others, 3); // the two links and the FIFO
        QCOMPARE(totals.unreadable, 0);
        QVERIFY(!totals.isEmptyFolder());

        const SizeWalk::Totals empty = SizeWalk().measure(bytes(tree.path("mix/empty")));
        QVERIFY(empty.isEmptyFolder());
        QVERIFY(empty.bytes > 0); // a folder's own blocks count, as du counts them

        const SizeWalk::Totals missing = SizeWalk().measure(bytes(tree.path("missing")));
        QVERIFY(!missing.exists);
        QCOMPARE(missing.bytes, 0);
    }

    void deepTreeAsDu()
    {
        // Deeper than one thread keeps folders open: the rest goes through the queue.
        FixtureTree tree;
        QString relative = QStringLiteral("deep");
        for (int level = 0; level < 130; ++level) {
            relative += QStringLiteral("/d");
            if (level % 10 == 0)
                tree.file(relative + QStringLiteral("/f"), 1000 * level);
        }
        tree.folder(relative);
        for (int threads : {1, 4}) {
            const SizeWalk::Totals totals = SizeWalk(nullptr, threads).measure(bytes(tree.path("deep")));
            QCOMPARE(totals.kibibyteBytes(), duOf(tree.path("deep")));
            QCOMPARE(totals.folders, 130);
            QCOMPARE(totals.files, 13);
        }
    }

    void deepOrWideTreesWithFewDescriptors_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("threads");
        QTest::newRow("chain 1,500 deep, one thread") << "chain" << 1;
        QTest::newRow("chain 1,500 deep, helpers") << "chain" << 4;
        QTest::newRow("wide level deep down, one thread") << "wide" << 1;
        QTest::newRow("wide level deep down, helpers") << "wide" << 4;
    }

    // However deep or wide, a tree is measured whole with a few hundred descriptors, by path and by descriptor (what a
    // Trash move of a folder counts).
    void deepOrWideTreesWithFewDescriptors()
    {
        QFETCH(QString, shape);
        QFETCH(int, threads);
        FixtureTree tree;
        qint64 folders = 0;
        if (shape == "chain") {
            QString relative = QStringLiteral("deep");
            for (int level = 1; level <= 1500; ++level) {
                relative += QStringLiteral("/d");
                if (level % 100 == 0)
                    QVERIFY(!tree.file(relative + "/f", 1000 * level).isEmpty());
            }
            QVERIFY(!tree.file(relative + "/leaf", 5000).isEmpty());
            folders = 1500;
        } else {
            // 1,500 folders at the depth where one thread stops holding folders, each with a folder below.
            const QString level = chain(tree, QStringLiteral("deep"), 47);
            QVERIFY(!level.isEmpty());
            for (int i = 0; i < 1500; ++i)
                QVERIFY(!tree.file(level + QStringLiteral("/s%1/x/f").arg(i), 3000).isEmpty());
            folders = 47 + 2 * 1500;
        }
        const qint64 du = duOf(tree.path("deep"));
        QVERIFY(du > 0);
        const int root = ::open(bytes(tree.root()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(root >= 0);

        SizeWalk::Totals byPath;
        SizeWalk::Totals byDescriptor;
        {
            const DescriptorLimit limit(400);
            if (!limit.isSet()) {
                ::close(root);
                QSKIP("cannot lower the descriptor limit here");
            }
            byPath = SizeWalk(nullptr, threads).measure(bytes(tree.path("deep")));
            byDescriptor = SizeWalk(nullptr, threads, SizeWalk::Mounts::Stop).measureAt(root, "deep");
        }
        ::close(root);
        for (const SizeWalk::Totals &totals : {byPath, byDescriptor}) {
            QCOMPARE(totals.unreadable, 0);
            QCOMPARE(totals.folders, folders);
            QCOMPARE(totals.kibibyteBytes(), du);
        }
    }

    void walksAtOnceShareTheDescriptors_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("byDescriptor");
        QTest::newRow("chains, one thread a walk") << "chains" << 1 << false;
        QTest::newRow("chains, helpers") << "chains" << 4 << false;
        QTest::newRow("chains by descriptor, stopping at mounts") << "chains" << 4 << true;
        QTest::newRow("a wide level deep down, helpers") << "wide" << 4 << false;
    }

    // Six folders walked at once, with far fewer descriptors than their walks would keep open each on its own: every
    // walk still measures what `du -sk` gives and counts nothing unreadable, and every descriptor comes back.
    void walksAtOnceShareTheDescriptors()
    {
        QFETCH(QString, shape);
        QFETCH(int, threads);
        QFETCH(bool, byDescriptor);
        constexpr int Walks = 6;
        FixtureTree tree;
        QStringList tops;
        qint64 folders = 0;
        for (int walk = 0; walk < Walks; ++walk) {
            const QString top = QStringLiteral("w%1").arg(walk);
            if (shape == "chains") {
                // Two chains of 64 levels, deeper than one thread keeps folders open, a file every 16 levels.
                for (int chainAt = 0; chainAt < 2; ++chainAt) {
                    QString relative = top + QStringLiteral("/c%1").arg(chainAt);
                    for (int level = 1; level <= 64; ++level) {
                        relative += QStringLiteral("/d");
                        if (level % 16 == 0)
                            QVERIFY(!tree.file(relative + "/f", 2000 * level + walk).isEmpty());
                    }
                }
                folders = 2 * 65;
            } else {
                // 60 folders where one thread stops holding folders, each with a folder below.
                const QString level = chain(tree, top, 47);
                QVERIFY(!level.isEmpty());
                for (int i = 0; i < 60; ++i)
                    QVERIFY(!tree.file(level + QStringLiteral("/s%1/x/f").arg(i), 3000 + walk).isEmpty());
                folders = 47 + 2 * 60;
            }
            tops.append(top);
        }
        QList<qint64> du;
        for (const QString &top : std::as_const(tops))
            du.append(duOf(tree.path(top)));
        const int root = ::open(bytes(tree.root()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(root >= 0);

        std::vector<SizeWalk::Totals> totals(Walks);
        {
            const DescriptorLimit limit(64);
            if (!limit.isSet()) {
                ::close(root);
                QSKIP("cannot lower the descriptor limit here");
            }
            std::vector<std::thread> walks;
            for (int i = 0; i < Walks; ++i) {
                walks.emplace_back([&, i] {
                    const QByteArray name = bytes(tops.at(i));
                    totals[size_t(i)] = byDescriptor
                        ? SizeWalk(nullptr, threads, SizeWalk::Mounts::Stop).measureAt(root, name)
                        : SizeWalk(nullptr, threads).measure(bytes(tree.path(tops.at(i))));
                });
            }
            for (std::thread &walk : walks)
                walk.join();
        }
        ::close(root);
        for (int i = 0; i < Walks; ++i) {
            QCOMPARE(totals[size_t(i)].unreadable, 0);
            QCOMPARE(totals[size_t(i)].folders, folders);
            QCOMPARE(totals[size_t(i)].kibibyteBytes(), du.at(i));
        }
        QCOMPARE(DescriptorBudget::shared().held(), 0);
        QCOMPARE(openBelow(tree.root()), 0);
    }

    void aFolderMetAgainBelowItselfCountsOnce_data()
    {
        QTest::addColumn<QStringList>("files");
        // "name:as[:root]": the folder of that name looks like "top", "outside" (the folder above top) or
        // "elsewhere" (top's inode on another device), and as a mount's root when ":root" follows.
        QTest::addColumn<QStringList>("fakes");
        QTest::addColumn<QString>("leftOut"); // what `du` leaves out as a loop; empty: nothing
        const QString deep = QStringLiteral("top") + QStringLiteral("/d").repeated(60);
        QTest::newRow("bind mount onto its own subfolder")
                << QStringList{"top/f", "top/g/h", "top/sub/inner", "top/sub/more/x"} << QStringList{"sub:top:root"}
                << "top/sub";
        QTest::newRow("the same below a queued folder")
                << QStringList{"top/f", deep + "/e", deep + "/sub/inner"} << QStringList{"sub:top:root"}
                << deep + "/sub";
        QTest::newRow("the folder above mounted below, top met again in it")
                << QStringList{"top/f", "top/q/other", "top/q/again/inner"}
                << QStringList{"q:outside:root", "again:top"} << "top/q/again";
        QTest::newRow("top's inode on another device is no loop")
                << QStringList{"top/f", "top/q/inner", "top/q/sub/x"} << QStringList{"q:elsewhere:root"} << QString();
    }

    // `du` leaves out a folder met again below itself (through a bind mount) and all it holds; the kernel's marks
    // are faked here, so no mount is needed.
    void aFolderMetAgainBelowItselfCountsOnce()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, fakes);
        QFETCH(QString, leftOut);
        FixtureTree tree;
        for (const QString &file : files)
            QVERIFY(!tree.file(file, 40000).isEmpty());
        const qint64 expected = duOf(tree.path("top")) - (leftOut.isEmpty() ? 0 : duOf(tree.path(leftOut)));
        const FileStatus top = FileStatus::of(tree.path("top"));
        const FileStatus outside = FileStatus::of(tree.root());
        FakeLooks looks;
        for (const QString &fake : fakes) {
            const QStringList parts = fake.split(u':');
            const quint64 device
                = parts.at(1) == "outside" ? outside.device : parts.at(1) == "top" ? top.device : top.device + 7;
            looks.add(bytes(parts.at(0)), device, parts.at(1) == "outside" ? outside.inode : top.inode,
                      parts.size() > 2);
        }
        for (int threads : {1, 4}) {
            const SizeWalk::Totals totals = SizeWalk(nullptr, threads).measure(bytes(tree.path("top")));
            QCOMPARE(totals.kibibyteBytes(), expected);
        }
    }

    // An item measured on its own, given the folders its caller went down through to reach it ("top" then "top/a"),
    // leaves out a folder met again below one of them, as a walk begun at top would.
    void aFolderAboveTheItemMetAgainCountsOnce_data()
    {
        QTest::addColumn<QString>("fake");    // "name:root" looks like top's mount root, "name" like top itself
        QTest::addColumn<int>("aboveMount");  // as SizeWalk::Above counts it
        QTest::addColumn<int>("folders");     // how many of top, top/a the item is given
        QTest::addColumn<QString>("leftOut"); // below top/a, what `du` of top leaves out ("." all of it)
        QTest::newRow("top mounted below the item") << "sub:root" << 0 << 1 << "sub";
        QTest::newRow("top met again below a mount the item starts") << "sub" << 1 << 1 << "sub";
        QTest::newRow("the item itself one of the folders above") << "" << 0 << 2 << ".";
    }
    void aFolderAboveTheItemMetAgainCountsOnce()
    {
        QFETCH(QString, fake);
        QFETCH(int, aboveMount);
        QFETCH(int, folders);
        QFETCH(QString, leftOut);
        FixtureTree tree;
        for (const QString &file : QStringList{"top/f", "top/a/g", "top/a/sub/inner", "top/a/sub/more/x"})
            QVERIFY(!tree.file(file, 40000).isEmpty());
        const FileStatus top = FileStatus::of(tree.path("top"));
        const FileStatus a = FileStatus::of(tree.path("top/a"));
        const qint64 expected = leftOut == "." ? 0
                                               : duOf(tree.path("top/a"))
                                                     - (leftOut.isEmpty() ? 0 : duOf(tree.path("top/a/" + leftOut)));
        FakeLooks looks;
        if (!fake.isEmpty())
            looks.add(fake.section(u':', 0, 0).toUtf8(), top.device, top.inode, fake.endsWith(":root"));
        auto above = std::make_shared<SizeWalk::Above>();
        above->folders = {{top.device, top.inode}, {a.device, a.inode}};
        above->folders.resize(size_t(folders));
        above->aboveMount = size_t(aboveMount);
        for (int threads : {1, 4}) {
            const SizeWalk::Totals totals = SizeWalk(nullptr, threads)
                                                .measure({{bytes(tree.path("top/a")), std::nullopt, above}},
                                                         SizeWalk::LinkScope::Shared)
                                                .front();
            QCOMPARE(totals.kibibyteBytes(), expected);
        }
    }

    void aBindMountOntoItsOwnSubfolderCountsOnce()
    {
        FixtureTree tree;
        tree.file("top/f", 300000);
        tree.file("top/g/h", 20000);
        const QByteArray top = bytes(tree.path("top"));
        const BindMount mount(tree.path("top"), tree.folder("top/sub"));
        if (!mount.isMounted())
            QSKIP(qPrintable(QStringLiteral("cannot bind mount here: %1").arg(mount.error())));
        const qint64 du = duOf(tree.path("top"));
        QVERIFY(du > 300000 && du < 600000);
        QCOMPARE(SizeWalk(nullptr, 2).measure(top).kibibyteBytes(), du);
        QCOMPARE(SizeWalk(nullptr, 2, SizeWalk::Mounts::Stop).measure(top).kibibyteBytes(), du);
    }

    void linkScopeDecidesWhereASharedInodeCounts()
    {
        FixtureTree tree;
        const QString first = tree.file("one/data", 400000);
        QVERIFY(!tree.hardLink("two/data", first).isEmpty());
        const std::vector<SizeWalk::Item> items{{bytes(tree.path("one")), {}}, {bytes(tree.path("two")), {}}};

        // As one `du -sk one two`: the inode counts in the first item only.
        const std::vector<SizeWalk::Totals> shared = SizeWalk(nullptr, 2).measure(items, SizeWalk::LinkScope::Shared);
        const QList<qint64> together = duKibibytes({tree.path("one"), tree.path("two")});
        QCOMPARE(together.size(), 2);
        QCOMPARE(shared.at(0).kibibyteBytes(), together.at(0));
        QCOMPARE(shared.at(1).kibibyteBytes(), together.at(1));

        // As one `du -sk` per item.
        const std::vector<SizeWalk::Totals> each = SizeWalk(nullptr, 2).measure(items, SizeWalk::LinkScope::PerItem);
        QCOMPARE(each.at(0).kibibyteBytes(), duOf(tree.path("one")));
        QCOMPARE(each.at(1).kibibyteBytes(), duOf(tree.path("two")));
        QVERIFY(each.at(1).bytes > together.at(1));

        // An item the caller counted itself takes its share of the walk's links.
        SizeWalk walk;
        const FileStatus status = FileStatus::of(tree.path("one/data"));
        QVERIFY(walk.count(status) >= 400000);
        QCOMPARE(walk.count(status), 0);
        QCOMPARE(walk.measure(items, SizeWalk::LinkScope::Shared).at(1).kibibyteBytes(), together.at(1));
    }

    void onlyOldFilesCountWhenAskedTo()
    {
        FixtureTree tree;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString old = tree.file("downloads/old.iso", 200000);
        const QString deepOld = tree.file("downloads/a/b/c/d/old.zip", 100000);
        tree.file("downloads/new.txt", 300000);
        QVERIFY(setModified(old, now.addDays(-40)));
        QVERIFY(setModified(deepOld, now.addDays(-31)));
        const qint64 cutoff = now.addDays(-30).toMSecsSinceEpoch();

        const SizeWalk::Totals totals
            = SizeWalk().measure({{bytes(tree.path("downloads")), cutoff}}, SizeWalk::LinkScope::Shared).front();
        QCOMPARE(totals.files, 2);
        QCOMPARE(totals.bytes, FileStatus::of(old).allocated + FileStatus::of(deepOld).allocated);
    }

    void unreadableFoldersCountAsFarAsSeen()
    {
        FixtureTree tree;
        tree.file("locked/inside/data", 100000);
        tree.file("open/data", 50000);
        const QByteArray locked = bytes(tree.path("locked/inside"));
        QCOMPARE(::chmod(locked.constData(), 0), 0);
        const SizeWalk::Totals totals = SizeWalk().measure(bytes(tree.root()));
        const qint64 du = duOf(tree.root());
        ::chmod(locked.constData(), 0755);
        QCOMPARE(totals.kibibyteBytes(), du);
        if (::geteuid() == 0)
            QSKIP("permissions do not bite for root");
        QCOMPARE(totals.unreadable, 1);
        QCOMPARE(totals.files, 1);
    }

    void crossesMountsAsDu()
    {
        FixtureTree tree;
        tree.file("outer/data", 10000);
        const QString mountPoint = tree.folder("outer/mounted");
        if (::mount("quillmere-test", bytes(mountPoint).constData(), "tmpfs", 0, "size=4m") != 0)
            QSKIP("cannot mount a tmpfs here");
        tree.file("outer/mounted/inner", 300000);
        const SizeWalk::Totals totals = SizeWalk().measure(bytes(tree.path("outer")));
        const qint64 du = duOf(tree.path("outer"));
        QCOMPARE(::umount(bytes(mountPoint).constData()), 0);
        QCOMPARE(totals.kibibyteBytes(), du);
        QCOMPARE(totals.files, 2);
    }

    void stoppedWalkEndsWithoutWalking()
    {
        FixtureTree tree;
        for (int i = 0; i < 40; ++i)
            tree.file(QStringLiteral("t/s%1/f").arg(i), 10000);
        const std::atomic<bool> stop{true};
        SizeWalk walk(&stop, 4);
        QVERIFY(walk.isStopped());
        const SizeWalk::Totals totals = walk.measure(bytes(tree.path("t")));
        QVERIFY(totals.exists);
        QCOMPARE(totals.files, 0);
        QCOMPARE(totals.folders, 0);

        SizeWalk own;
        own.stop();
        QCOMPARE(own.measure(bytes(tree.path("t"))).files, 0);
    }

    // A stop inside one huge folder ends the listing within a buffer of entries, not after the last one.
    void stopEndsTheListingOfAHugeFolder()
    {
        FixtureTree tree;
        const QByteArray folder = bytes(tree.folder("huge"));
        constexpr int Entries = 20000;
        for (int i = 0; i < Entries; ++i) {
            const QByteArray name = folder + "/a-file-with-a-name-long-enough-for-a-row-" + QByteArray::number(i);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        SizeWalk walk(nullptr, 1);
        s_walkToStop = &walk;
        s_looks = 0;
        SizeWalk::setLookHookForTesting(&stopAfterSomeLooks);
        walk.measure(folder);
        SizeWalk::setLookHookForTesting(nullptr);
        QVERIFY(walk.isStopped());
        // One 64 KiB listing holds fewer than a thousand of these names.
        QVERIFY2(s_looks < StopAfterLooks + 1000, qPrintable(QString::number(s_looks)));
    }

    void registryStopsWalksOfItsContextAndJob()
    {
        ProcessRegistry &registry = ProcessRegistry::instance();
        const quint64 stopped = ProcessRegistry::newJobToken();
        const quint64 other = ProcessRegistry::newJobToken();
        std::atomic<bool> first{false};
        std::atomic<bool> second{false};
        std::atomic<bool> elsewhere{false};
        QVERIFY(registry.registerStop(&first, "test.walk", stopped));
        QVERIFY(registry.registerStop(&second, "test.walk", other));
        QVERIFY(registry.registerStop(&elsewhere, "test.other", 0));

        QCOMPARE(registry.terminate("test.walk", stopped), 1);
        QVERIFY(first.load());
        QVERIFY(!second.load());
        QVERIFY(!elsewhere.load());
        QCOMPARE(registry.runningCount("test.walk"), 0); // walks are not processes

        // A stopped job's later walks are stopped before they start.
        std::atomic<bool> late{false};
        QVERIFY(!registry.registerStop(&late, "test.walk", stopped));
        QVERIFY(late.load());

        QCOMPARE(registry.terminate("test.walk"), 2); // the one stopped before is still listed
        QVERIFY(second.load());
        for (std::atomic<bool> *flag : {&first, &second, &elsewhere})
            registry.unregisterStop(flag);
        QCOMPARE(registry.terminate("test.other"), 0);
        QVERIFY(!elsewhere.load());
    }
};

QUILLMERE_TEST(SizeWalkTest)
#include "tst_SizeWalk.moc"
