/*
 * Runs DuplicateScanner::run on real fixture trees and checks the groups it publishes. The tests
 * cover which files become candidates, how links, hidden names and ignore rules shape the walk,
 * and how files changed after the walk are counted. They also check paths and names, the group
 * order by wasted disk space, the starting keep marks, thread independence and cancellation.
 * Helpers build deterministic contents, run a scan with chosen options and flatten the result into
 * sorted path lists for comparison.
 */
#include "DuReference.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "duplicates/DuplicateFullHash.h"
#include "duplicates/DuplicateScanner.h"
#include "platform/FileName.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <unistd.h>

class DuplicateScannerTest : public QObject
{
    Q_OBJECT

private:
    // Deterministic bytes: each byte is the low 8 bits of one generator output. The same seed and
    // size always give the same contents, so two calls with equal arguments make duplicates.
    static QByteArray noise(quint32 seed, qint64 size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(seed);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(generator.generate() & 0xff);
        return bytes;
    }

    // Fills a Request from the arguments, with defaults of a 1-byte minimum and 4 hash threads.
    // The cancel flag is never set, so the scan always runs to its end.
    static DuplicateScanner::Result scan(const QStringList &roots, qint64 minFileSize = 1,
                                         const QStringList &ignorePaths = {}, const QSet<QString> &marked = {},
                                         const DuplicateScanner::Observer &observer = {}, int threads = 4)
    {
        DuplicateScanner::Request request;
        request.roots = roots;
        request.ignorePaths = ignorePaths;
        request.minFileSize = minFileSize;
        request.markedPaths = marked;
        request.hashThreads = threads;
        std::atomic<bool> cancel{false};
        return DuplicateScanner::run(request, cancel, observer);
    }

    // Each group's paths, sorted within the group, groups in their published order.
    static QList<QStringList> sortedPaths(const DuplicateScanner::Result &result)
    {
        QList<QStringList> groups;
        for (const DuplicateFileGroup &group : result.groups) {
            QStringList paths;
            for (const DuplicateFileEntry &file : group.files)
                paths.append(file.path);
            paths.sort();
            groups.append(paths);
        }
        return groups;
    }

    // Merges every group's paths into one sorted list and drops the group boundaries. It is used
    // where only the set of files found matters.
    static QStringList allPaths(const DuplicateScanner::Result &result)
    {
        QStringList paths;
        for (const QStringList &group : sortedPaths(result))
            paths += group;
        paths.sort();
        return paths;
    }

private Q_SLOTS:
    void groupsOnlyWholeEqualContents_data()
    {
        QTest::addColumn<qint64>("size");
        // differAt is the index of the one changed byte, or -1 for identical copies.
        QTest::addColumn<qint64>("differAt"); // -1: identical
        QTest::addColumn<bool>("grouped");
        // A difference in the middle of a large file, away from both ends.
        QTest::newRow("2,000,000 bytes differing at byte 1,000,000") << qint64(2000000) << qint64(1000000) << false;
        // Identical copies at 1,048,576 bytes and at one byte more, on both sides of 1 MiB.
        QTest::newRow("identical at 1,048,576") << qint64(1048576) << qint64(-1) << true;
        QTest::newRow("identical at 1,048,577") << qint64(1048577) << qint64(-1) << true;
        // For 1,048,577 bytes, index 1,048,576 is the very last byte.
        QTest::newRow("1,048,577 differing in the last byte") << qint64(1048577) << qint64(1048576) << false;
        QTest::newRow("1,048,577 differing in the middle") << qint64(1048577) << qint64(524288) << false;
        // The size is 3 << 20, which is 3,145,728 bytes. The change falls two bytes into the
        // second read chunk.
        QTest::newRow("3 MiB differing one byte after a read chunk")
            << qint64(3 << 20) << qint64(DuplicateFullHash::ReadLength + 1) << false;
        QTest::newRow("exactly two read chunks, identical") << 2 * DuplicateFullHash::ReadLength << qint64(-1) << true;
        QTest::newRow("2 MiB, identical") << qint64(2 << 20) << qint64(-1) << true;
        QTest::newRow("small, differing in the first byte") << qint64(5000) << qint64(0) << false;
        QTest::newRow("small, identical") << qint64(5000) << qint64(-1) << true;
    }
    void groupsOnlyWholeEqualContents()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, differAt);
        QFETCH(bool, grouped);
        FixtureTree tree;
        // The first copy is written from the original content before the change is applied.
        QByteArray content = noise(7, size);
        const QString first = tree.file("a/one.bin", content);
        if (differAt >= 0)
            content[differAt] = char(content.at(differAt) ^ 0x5a);
        const QString second = tree.file("b/two.bin", content);

        const DuplicateScanner::Result result = scan({tree.root()});
        QCOMPARE(result.hashFailureCount, 0);
        QCOMPARE(result.groups.size(), grouped ? 1 : 0);
        if (!grouped)
            return;
        const DuplicateFileGroup &group = result.groups.first();
        QCOMPARE(group.size, size);
        // The group's hash is the lowercase hex SHA-256 of the whole content.
        QCOMPARE(group.hash, QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(QStringList({group.files.at(0).path, group.files.at(1).path}).size(), 2);
        QCOMPARE(allPaths(result), QStringList({first, second}));
    }

    void setsOfManyFilesSplitByContent_data()
    {
        QTest::addColumn<int>("copies");
        QTest::newRow("read side by side") << 5;
        // More copies than DuplicateFullHash reads at once, so the set is hashed in more than one
        // pass.
        QTest::newRow("more than are read side by side") << DuplicateFullHash::MaxFilesAtOnce + 2;
    }
    void setsOfManyFilesSplitByContent()
    {
        QFETCH(int, copies);
        FixtureTree tree;
        // 1 MiB plus 4096, which is 1,052,672 bytes.
        const qint64 size = (1 << 20) + 4096;
        QByteArray content = noise(3, size);
        for (int i = 0; i < copies; ++i)
            tree.file(QStringLiteral("copy%1.bin").arg(i), content);
        // Same edges, another middle: the same partial key, another content.
        QByteArray other = content;
        // Flips the lowest bit of byte 526,336, the exact middle.
        other[size / 2] = char(other.at(size / 2) ^ 1);
        tree.file("other-a.bin", other);
        tree.file("other-b.bin", other);
        // A different seed gives content of its own, so this file joins no group.
        tree.file("alone.bin", noise(4, size));

        const DuplicateScanner::Result result = scan({tree.root()});
        // The copies' group comes first, since it holds more copies than the pair.
        QCOMPARE(result.groups.size(), 2);
        QCOMPARE(result.groups.at(0).files.size(), copies);
        QCOMPARE(result.groups.at(1).files.size(), 2);
        QCOMPARE(result.groups.at(0).hash,
                 QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(result.groups.at(1).hash,
                 QString::fromLatin1(QCryptographicHash::hash(other, QCryptographicHash::Sha256).toHex()));
    }

    void minimumSizeIsInclusive()
    {
        FixtureTree tree;
        // tree.file with a size makes a file of that many bytes. Only the two 2000-byte files
        // reach the inclusive minimum, and the 1999-byte pair is dropped.
        const QString atA = tree.file("at-a", 2000);
        const QString atB = tree.file("at-b", 2000);
        tree.file("below-a", 1999);
        tree.file("below-b", 1999);
        const DuplicateScanner::Result result = scan({tree.root()}, 2000);
        QCOMPARE(sortedPaths(result), QList<QStringList>({QStringList({atA, atB})}));
    }

    void walkReachesEightLevelsAndSkipsHiddenNames()
    {
        FixtureTree tree;
        // The root itself has a hidden name and is still walked. Only hidden names found inside it
        // are skipped.
        const QString root = tree.folder(".hidden-root");
        // deep8 sits under seven numbered folders and is found. deep9, one folder deeper, is
        // beyond the walk's reach.
        const QString eight = tree.file(".hidden-root/1/2/3/4/5/6/7/deep8", 3000);
        tree.file(".hidden-root/1/2/3/4/5/6/7/8/deep9", 3000);
        const QString top = tree.file(".hidden-root/top", 3000);
        tree.file(".hidden-root/.dotfile", 3000);
        tree.file(".hidden-root/.dotfolder/inside", 3000);
        tree.file(".hidden-root/a/.dotfolder/inside", 3000);
        const DuplicateScanner::Result result = scan({root});
        QCOMPARE(sortedPaths(result), QList<QStringList>({QStringList({eight, top})}));
    }

    void everyFileOnceHowEverReached()
    {
        FixtureTree tree;
        const QString a = tree.file("root/a.bin", 4000);
        const QString b = tree.file("root/sub/b.bin", 4000);
        tree.link("root/sub/back-to-root", tree.path("root"));   // a link loop
        tree.link("root/link-to-sub", tree.path("root/sub"));     // a folder reached twice
        tree.link("root/link-to-file", a);                        // links to files are skipped
        // ::link makes a hard link. hard.bin is a third way to b, and returning 0 means it was
        // created.
        QVERIFY(::link(FileName::encode(b).constData(), FileName::encode(tree.path("root/hard.bin")).constData())
                == 0);
        // Overlapping roots: the same files again, and a root inside the first.
        const DuplicateScanner::Result result = scan({tree.path("root"), tree.path("root/sub"), tree.path("root")});
        QCOMPARE(result.groups.size(), 1);
        QCOMPARE(result.groups.first().files.size(), 2);
        // One of the three ways to b, whichever the walk met first.
        const QStringList paths = allPaths(result);
        QCOMPARE(paths.size(), 2);
        QCOMPARE(paths.at(0), a);
        const QStringList waysToB{b, tree.path("root/hard.bin"), tree.path("root/link-to-sub/b.bin")};
        QVERIFY2(waysToB.contains(paths.at(1)), qPrintable(paths.at(1)));
    }

    void hardLinksAreOneFile()
    {
        FixtureTree tree;
        const QString a = tree.file("a.bin", 4000);
        QVERIFY(::link(FileName::encode(a).constData(), FileName::encode(tree.path("b.bin")).constData()) == 0);
        // Two names for one inode are one file, so nothing is grouped.
        QCOMPARE(scan({tree.root()}).groups.size(), 0);
    }

    void onlyRegularFilesAreCandidates()
    {
        FixtureTree tree;
        tree.fifo("pipe-a");
        tree.fifo("pipe-b");
        const QString emptyA = tree.file("empty-a", 0);
        const QString emptyB = tree.file("empty-b", 0);
        // A minimum of 0 lets a FIFO's size through: the scan must still neither block nor list it.
        const DuplicateScanner::Result result = scan({tree.root()}, 0);
        QCOMPARE(sortedPaths(result), QList<QStringList>({QStringList({emptyA, emptyB})}));

        // A FIFO that took a file's place after the walk is refused, not waited on.
        DuplicateFullHash::Source source{FileName::encode(tree.path("pipe-a")), DuplicateCandidate{}};
        // A default candidate goes with the FIFO's path. compute must return Failed rather than
        // block on opening a pipe.
        QCOMPARE(DuplicateFullHash::compute(source).outcome, DuplicateFullHash::Outcome::Failed);
    }

    void filesThatChangeAfterTheWalkAreLeftOutAndCounted_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("grown") << "grow";
        QTest::newRow("shrunk") << "shrink";
        QTest::newRow("replaced by another file") << "replace";
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("gone") << "remove";
    }
    void filesThatChangeAfterTheWalkAreLeftOutAndCounted()
    {
        QFETCH(QString, change);
        // Root's reads ignore permission bits, so the unreadable case cannot be set up.
        if (change == "unreadable" && ::geteuid() == 0)
            QSKIP("root reads every file");
        FixtureTree tree;
        // Three equal 300,000-byte files. b is altered in hashingStarted, after the walk has
        // recorded it but before its contents are read.
        const QByteArray content = noise(11, 300000);
        const QString a = tree.file("a.bin", content);
        const QString b = tree.file("b.bin", content);
        const QString c = tree.file("c.bin", content);

        DuplicateScanner::Observer observer;
        observer.hashingStarted = [&] {
            const QByteArray path = FileName::encode(b);
            if (change == "grow") {
                QFile file(b);
                QVERIFY(file.open(QIODevice::Append));
                file.write("!");
            } else if (change == "shrink") {
                // Truncates b to 1000 bytes.
                QVERIFY(::truncate(path.constData(), 1000) == 0);
            } else if (change == "replace") {
                // Made before the old one goes, so it cannot reuse its inode.
                const QString fresh = tree.file("b.new", content);
                QVERIFY(::rename(FileName::encode(fresh).constData(), path.constData()) == 0);
            } else if (change == "unreadable") {
                // Leaves b with only the owner's write permission, so it can no longer be opened
                // for reading.
                QVERIFY(QFile::setPermissions(b, QFileDevice::WriteOwner));
            } else {
                QVERIFY(::unlink(path.constData()) == 0);
            }
        };
        const DuplicateScanner::Result result = scan({tree.root()}, 1, {}, {}, observer);
        // Exactly one failure is counted for b, while a and c still form their pair.
        QCOMPARE(result.hashFailureCount, 1);
        QCOMPARE(sortedPaths(result), QList<QStringList>({QStringList({a, c})}));
    }

    void ignoreRules_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QStringList>("found"); // relative paths of the files found
        // Both spellings of node_modules check case sensitivity, and LibraryX checks that a path
        // rule does not match by prefix.
        const QStringList all{"Library/deep/f", "LibraryX/f", "keep/node_modules/f", "keep/Node_Modules/f"};
        QTest::newRow("none") << QStringList() << all;
        QTest::newRow("path rule covers the folder and below, not a sibling sharing its letters")
            << QStringList({"@/Library"}) << QStringList({"LibraryX/f", "keep/node_modules/f", "keep/Node_Modules/f"});
        QTest::newRow("path rule with a trailing slash matches nothing") << QStringList({"@/Library/"}) << all;
        QTest::newRow("name rule is case-sensitive")
            << QStringList({"node_modules"}) << QStringList({"Library/deep/f", "LibraryX/f", "keep/Node_Modules/f"});
        QTest::newRow("name rule holding a slash matches nothing") << QStringList({"keep/node_modules"}) << all;
        QTest::newRow("a tilde is a plain name") << QStringList({"~/Library"}) << all;
    }
    void ignoreRules()
    {
        QFETCH(QStringList, rules);
        QFETCH(QStringList, found);
        FixtureTree tree;
        for (const char *relative : {"Library/deep/f", "LibraryX/f", "keep/node_modules/f", "keep/Node_Modules/f"})
            tree.file(QString::fromLatin1(relative), 5000);
        // Every file has 5000 bytes, so twin forms a group with whichever files survive the rules,
        // and even a single survivor is listed.
        tree.file("twin", 5000); // makes every file part of one group
        for (QString &rule : rules)
            rule.replace("@", tree.root());
        QStringList expected{tree.path("twin")};
        for (const QString &relative : found)
            expected.append(tree.path(relative));
        expected.sort();
        QCOMPARE(allPaths(scan({tree.root()}, 1, rules)), expected);
    }

    void rootRulesFollowTheRoot()
    {
        FixtureTree tree;
        const QString inside = tree.file("home/Library/a", 5000);
        const QString twin = tree.file("home/b", 5000);
        tree.file("home/Library/node_modules/c", 5000);
        tree.file("modules/node_modules/d", 5000);
        // One absolute path rule for the home's Library folder, and one name rule.
        const QStringList rules{tree.path("home/Library"), "node_modules"};
        // The home walk skips Library; the root inside Library is walked, still without node_modules;
        // a root named by a name rule gives nothing.
        const DuplicateScanner::Result result =
            scan({tree.path("home"), tree.path("home/Library"), tree.path("modules/node_modules")}, 1, rules);
        QCOMPARE(sortedPaths(result), QList<QStringList>({QStringList({inside, twin})}));
    }

    void missingAndFileRootsAddNothing()
    {
        FixtureTree tree;
        const QString a = tree.file("a", 3000);
        const QString b = tree.file("dir/b", 3000);
        // A missing root and a root that is a plain file add nothing. The scan still ends as
        // Completed, and a is found through the tree root.
        const DuplicateScanner::Result result = scan({tree.path("missing"), a, tree.path("dir"), tree.root()});
        QCOMPARE(result.ending, DuplicateScanner::Ending::Completed);
        QCOMPARE(sortedPaths(result), QList<QStringList>({QStringList({a, b})}));
    }

    void namesThatAreNotUtf8KeepTheirBytes()
    {
        FixtureTree tree;
        // rawName builds a name from bytes that are not valid UTF-8. plain.bin has the same size,
        // so the odd file has a group to appear in.
        const QString odd = tree.file(FixtureTree::rawName("caf\xe9.bin"), 3000);
        tree.file("plain.bin", 3000);
        const DuplicateScanner::Result result = scan({tree.root()});
        QCOMPARE(result.groups.size(), 1);
        bool seen = false;
        for (const DuplicateFileEntry &file : result.groups.first().files) {
            if (file.path == odd) {
                seen = true;
                // Encoding the entry's name must give back the exact bytes written to disk.
                QCOMPARE(FileName::encode(file.name), QByteArray("caf\xe9.bin"));
            }
        }
        QVERIFY(seen);
    }

    // Paths are rebuilt from the walk's folder names: every level, sibling folders, folder names that are
    // not UTF-8 and a root written with a trailing slash come back exactly, among files that are dropped
    // for having a size of their own.
    void groupPathsAreTheWalksPaths()
    {
        FixtureTree tree;
        const QString odd = FixtureTree::rawName("caf\xe9");
        // Three contents of distinct sizes, one for each expected group.
        const QByteArray a = noise(1, 3000), b = noise(2, 2500), c = noise(3, 4000);
        const QStringList groupA{tree.file("r1/x", a), tree.file("r1/d1/d2/z", a), tree.file("r1/" + odd + "/q", a)};
        QStringList groupB{tree.file("r1/d1/y", b), tree.file("r1/d1/w", b)};
        QStringList groupC{tree.file("r1/e/d/x", c)};
        tree.file("r2/k/l/m/n/y", b);
        tree.file("r2/x", c);
        // The r2 copies are expected under the root string as written with its trailing slash,
        // then another separator, so the scanner joins the path rather than normalising it.
        groupB.append(tree.path("r2/") + "/k/l/m/n/y");
        groupC.append(tree.path("r2/") + "/x");
        // Each lone file's size is 1000 plus its path length, for example 1007 for "r1/lone" and
        // 1010 for "r1/d1/lone". No two share a size, so none can pair.
        for (const char *alone : {"r1/lone", "r1/d1/lone", "r1/d1/d2/lone", "r2/k/lone", "r1/e/d/lone"})
            tree.file(QString::fromLatin1(alone), noise(9, 1000 + qstrlen(alone)));

        const DuplicateScanner::Result result = scan({tree.path("r1"), tree.path("r2") + "/"});
        const auto sorted = [](QStringList paths) {
            paths.sort();
            return paths;
        };
        QCOMPARE(sortedPaths(result), QList<QStringList>({sorted(groupA), sorted(groupB), sorted(groupC)}));
        for (const DuplicateFileGroup &group : result.groups) {
            // Every entry's name must equal the last component of its path.
            for (const DuplicateFileEntry &file : group.files)
                QCOMPARE(file.name, file.path.mid(file.path.lastIndexOf(u'/') + 1));
        }
    }

    void groupsComeLargestWasteFirstInWalkOrder()
    {
        FixtureTree tree;
        // Wasted: two blocks for the triple, one for the pair; roots give the file order.
        const QString tripleA = tree.file("r1/t", noise(1, 3000));
        const QString pairA = tree.file("r1/p", noise(2, 4000));
        const QString tripleB = tree.file("r2/t", noise(1, 3000));
        const QString pairB = tree.file("r2/p", noise(2, 4000));
        const QString tripleC = tree.file("r3/t", noise(1, 3000));
        // Roots are listed r1, r2, r3, which sets the file order inside each group.
        const DuplicateScanner::Result result = scan({tree.path("r1"), tree.path("r2"), tree.path("r3")});
        QCOMPARE(result.groups.size(), 2);
        QStringList triple;
        for (const DuplicateFileEntry &file : result.groups.at(0).files)
            triple.append(file.path);
        QCOMPARE(triple, QStringList({tripleA, tripleB, tripleC}));
        // The pair comes second and keeps root order: r1's copy before r2's.
        QCOMPARE(result.groups.at(1).files.at(0).path, pairA);
        QCOMPARE(result.groups.at(1).files.at(1).path, pairB);
        // Waste is the du size of every copy but the first: the r2 and r3 copies of the triple.
        QCOMPARE(result.groups.at(0).wastedBytes(), DuReference::size(tripleB) + DuReference::size(tripleC));
    }

    // What each copy holds on disk comes with it, as du counts it, and the order follows the disk space a group
    // wastes: a pair of mostly empty 8 MiB files holding 64 KiB each wastes less than a pair of full 1 MiB files.
    void copiesCarryTheirBlocksAndOtherNames()
    {
        FixtureTree tree;
        const QByteArray data = noise(7, 64 * 1024);
        QStringList sparse;
        for (const char *name : {"r/sparse1", "r/sparse2"}) {
            // Each sparse file is 8 MiB long. 64 KiB of data is then written at offset 1 MiB, so
            // few blocks are allocated.
            const QString path = tree.sparseFile(QString::fromLatin1(name), 8 << 20);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(1 << 20) && file.write(data) == data.size());
            sparse.append(path);
        }
        const QByteArray full = noise(8, 1 << 20);
        const QStringList dense{tree.file("r/dense1", full), tree.file("r/dense2", full)};
        // A second name outside the scan keeps the blocks of one copy.
        QVERIFY(!tree.hardLink("outside/dense2", dense.at(1)).isEmpty());

        const DuplicateScanner::Result result = scan({tree.path("r")});
        // The dense pair comes first because it wastes more disk, even though the sparse files are
        // 8 times longer.
        QCOMPARE(sortedPaths(result), QList<QStringList>({dense, sparse}));
        const QList<qint64> onDisk = DuReference::sizes(dense + sparse);
        QCOMPARE(onDisk.size(), 4);
        // allocated matches du for each sparse copy, and that size stays below 1 MiB.
        QCOMPARE(result.groups.at(1).files.at(0).allocated, onDisk.at(2));
        QCOMPARE(result.groups.at(1).files.at(1).allocated, onDisk.at(3));
        QVERIFY(onDisk.at(2) < (1 << 20));
        QCOMPARE(result.groups.at(0).files.at(0).allocated, onDisk.at(0));
        QCOMPARE(result.groups.at(0).files.at(0).links, quint64(1));
        // The hard link outside the scan gives dense2 a link count of 2.
        QCOMPARE(result.groups.at(0).files.at(1).links, quint64(2));
        QCOMPARE(result.groups.at(1).wastedBytes(), onDisk.at(2));
        // Keeping the copy with another name, removing the other frees its blocks.
        QCOMPARE(result.groups.at(0).wastedBytes(), onDisk.at(0));
    }

    void startingMarks_data()
    {
        // Names the roots whose copy is already in the marked set. keep gives the expected keep
        // flag for r1, r2 and r3 in that order.
        QTest::addColumn<QStringList>("marked"); // file names in r1, r2, r3
        QTest::addColumn<QList<bool>>("keep");
        QTest::newRow("fresh: all but the first marked") << QStringList() << QList<bool>({true, false, false});
        QTest::newRow("one hand mark: exactly that one") << QStringList({"r2"}) << QList<bool>({true, false, true});
        QTest::newRow("first marked by hand") << QStringList({"r1"}) << QList<bool>({false, true, true});
        // Marks carried over must never leave a group without a copy to keep.
        QTest::newRow("all marked by hand: the first stays") << QStringList({"r1", "r2", "r3"})
                                                             << QList<bool>({true, false, false});
    }
    void startingMarks()
    {
        QFETCH(QStringList, marked);
        QFETCH(QList<bool>, keep);
        FixtureTree tree;
        // The marked set always holds a path that is in no group, and it must not affect the
        // flags.
        QSet<QString> marks{tree.path("elsewhere/f")};
        for (const char *root : {"r1", "r2", "r3"})
            tree.file(QString::fromLatin1(root) + "/f", 3000);
        for (const QString &root : marked)
            marks.insert(tree.path(root + "/f"));
        const DuplicateScanner::Result result =
            scan({tree.path("r1"), tree.path("r2"), tree.path("r3")}, 1, {}, marks);
        QCOMPARE(result.groups.size(), 1);
        QList<bool> flags;
        for (const DuplicateFileEntry &file : result.groups.first().files)
            flags.append(file.keep);
        QCOMPARE(flags, keep);
    }

    void resultDoesNotDependOnHashThreads()
    {
        FixtureTree tree;
        for (int i = 0; i < 30; ++i) {
            // Sizes step by 700,000 from 2000 up to 4,202,000, and seeds repeat every 11. No two
            // indexes below 30 share both size and seed, so each index has contents of its own.
            const qint64 size = 2000 + (i % 7) * 700000;
            const QByteArray content = noise(quint32(i % 11), size);
            tree.file(QStringLiteral("a/%1").arg(i), content);
            tree.file(QStringLiteral("b/%1").arg(i), content);
            // Every third index gets a third copy, which mixes pairs and triples.
            if (i % 3 == 0)
                tree.file(QStringLiteral("c/%1").arg(i), content);
        }
        // Turns the result into an order-sensitive list of hashes, paths and keep flags, so group
        // order, file order and marks must all match across thread counts.
        const auto flatten = [](const DuplicateScanner::Result &result) {
            QStringList lines;
            for (const DuplicateFileGroup &group : result.groups) {
                lines.append(group.hash);
                for (const DuplicateFileEntry &file : group.files)
                    lines.append(file.path + (file.keep ? " keep" : " mark"));
            }
            return lines;
        };
        const QStringList one = flatten(scan({tree.root()}, 1, {}, {}, {}, 1));
        QVERIFY(!one.isEmpty());
        QCOMPARE(flatten(scan({tree.root()}, 1, {}, {}, {}, 8)), one);
    }

    void cancelDuringTheWalkGivesNoGroups()
    {
        FixtureTree tree;
        tree.file("a/x", 3000);
        tree.file("b/x", 3000);
        DuplicateScanner::Request request;
        request.roots = {tree.root()};
        request.minFileSize = 1;
        std::atomic<bool> cancel{false};
        DuplicateScanner::Observer observer;
        bool hashed = false;
        // Cancelling on the first folder entered stops the scan while it is still walking.
        observer.folderEntered = [&](const QByteArray &) { cancel = true; };
        observer.hashingStarted = [&] { hashed = true; };
        const DuplicateScanner::Result result = DuplicateScanner::run(request, cancel, observer);
        QCOMPARE(result.ending, DuplicateScanner::Ending::CancelledDuringWalk);
        QVERIFY(result.groups.isEmpty());
        // Hashing must never start after a cancel during the walk.
        QVERIFY(!hashed);
    }

    void cancelDuringHashingKeepsTheGroupsSoFar()
    {
        FixtureTree tree;
        const QString bigA = tree.file("a/big", noise(1, 9000));
        const QString bigB = tree.file("b/big", noise(1, 9000));
        tree.file("a/small", noise(2, 3000));
        tree.file("b/small", noise(2, 3000));
        DuplicateScanner::Request request;
        request.roots = {tree.path("a"), tree.path("b")};
        request.minFileSize = 1;
        // A single hash thread finishes buckets one at a time, so cancelling after the first one
        // leaves exactly one settled bucket.
        request.hashThreads = 1;
        std::atomic<bool> cancel{false};
        DuplicateScanner::Observer observer;
        QList<int> settled;
        // total is 2: one bucket for the 9000-byte pair and one for the 3000-byte pair.
        observer.bucketsDone = [&](int done, int total) {
            settled.append(done);
            QCOMPARE(total, 2);
            cancel = true;
        };
        const DuplicateScanner::Result result = DuplicateScanner::run(request, cancel, observer);
        QCOMPARE(result.ending, DuplicateScanner::Ending::CancelledDuringHashing);
        QCOMPARE(settled, QList<int>({1}));
        // Only the big pair's group is published, so its bucket is the one that settled first.
        QCOMPARE(sortedPaths(result), QList<QStringList>({QStringList({bigA, bigB})}));
    }
};

QUILLMERE_TEST(DuplicateScannerTest)
#include "tst_DuplicateScanner.moc"
