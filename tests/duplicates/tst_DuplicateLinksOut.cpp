#include "FixtureTree.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "duplicates/DuplicateListModel.h"
#include "duplicates/DuplicateScanner.h"
#include "duplicates/DuplicateService.h"
#include "platform/FileName.h"
#include "platform/MountBoundary.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>

namespace {

const QByteArray Shared(3000, 'x'); // one copy in each of four places
const QByteArray OutsideOnly(4000, 'y');

// The points of the kernel's own file systems, as the system's table of mounts names them.
QStringList pseudoMountPoints()
{
    QStringList points;
    const MountBoundary boundary;
    for (const MountBoundary::Mount &mount : boundary.mounts()) {
        if (MountBoundary::isPseudoFileSystem(mount.type))
            points.append(FileName::decode(mount.point));
    }
    return points;
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// Ignore rules that leave of the whole system below "/" only the kernel's own file systems mounted at its top and the
// way down to folder: a link to "/" then shows what a walk does with them, without walking the whole machine.
QStringList allButTheWayTo(const QString &folder)
{
    QStringList pseudoTops;
    for (const QString &point : pseudoMountPoints()) {
        if (point.count(u'/') == 1 && point != u"/")
            pseudoTops.append(point);
    }
    const QStringList parts = QFileInfo(folder).canonicalFilePath().split(u'/', Qt::SkipEmptyParts);
    QStringList rules;
    QString here;
    for (const QString &part : parts) {
        const QDir dir(here.isEmpty() ? QStringLiteral("/") : here);
        for (const QString &name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = here + u'/' + name;
            if (name != part && !pseudoTops.contains(path))
                rules.append(path);
        }
        here += u'/' + part;
    }
    return rules;
}

// A scanned folder holding a link to "/" and another to the fixture's top, which holds copies outside it, a way back
// into it and a link into the kernel's own files. Copies: Documents/a and Documents/sub/b inside; elsewhere/c and
// elsewhere/deeper/d of the same contents outside; elsewhere/y1 and y2 outside only.
// Other tests may make folders beside the fixture's while it is walked: only the fixture's own are looked at.
struct LinkedOut
{
    FixtureTree tree;
    QString documents = tree.path(QStringLiteral("Documents"));
    QString top = QFileInfo(tree.root()).canonicalFilePath();
    QString outside = top + QStringLiteral("/elsewhere");
    QStringList rules = allButTheWayTo(tree.root());

    LinkedOut()
    {
        tree.file(QStringLiteral("Documents/a"), Shared);
        tree.file(QStringLiteral("Documents/sub/b"), Shared);
        tree.file(QStringLiteral("elsewhere/c"), Shared);
        tree.file(QStringLiteral("elsewhere/deeper/d"), Shared);
        tree.file(QStringLiteral("elsewhere/y1"), OutsideOnly);
        tree.file(QStringLiteral("elsewhere/y2"), OutsideOnly);
        tree.link(QStringLiteral("Documents/root"), QStringLiteral("/"));
        tree.link(QStringLiteral("Documents/up"), tree.root());
        tree.link(QStringLiteral("elsewhere/back"), documents);
        tree.link(QStringLiteral("elsewhere/self"), QStringLiteral("/proc/self"));
        // Newest and oldest copies lie outside; of the two inside, b is the newer.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        FixtureTree::setModified(tree.path(QStringLiteral("elsewhere/c")), now.addDays(1));
        FixtureTree::setModified(tree.path(QStringLiteral("elsewhere/deeper/d")), now.addDays(-30));
        FixtureTree::setModified(tree.path(QStringLiteral("Documents/a")), now.addDays(-2));
        FixtureTree::setModified(tree.path(QStringLiteral("Documents/sub/b")), now.addDays(-1));
    }

    // "a", "b" for the copies inside by their paths there, "C", "D", "Y1", "Y2" for those outside by their own paths;
    // the path itself for one reached another way; empty for another test's file.
    QString nameOf(const DuplicateFileEntry &file) const
    {
        const QString name = file.path.mid(file.path.lastIndexOf(u'/') + 1);
        if (file.path == documents + QStringLiteral("/a") || file.path == documents + QStringLiteral("/sub/b"))
            return name;
        if (file.path.startsWith(outside + u'/') && !file.path.contains(QLatin1String("/back/")))
            return name.toUpper();
        return isAtOrBelow(file.path, top) || file.path.startsWith(documents) ? file.path : QString();
    }
    // The copies of the fixture's groups, by name; another test's groups left out.
    QList<DuplicateFileGroup> own(const QList<DuplicateFileGroup> &groups) const
    {
        QList<DuplicateFileGroup> found;
        for (const DuplicateFileGroup &group : groups) {
            if (std::any_of(group.files.cbegin(), group.files.cend(),
                            [this](const DuplicateFileEntry &file) { return !nameOf(file).isEmpty(); }))
                found.append(group);
        }
        return found;
    }
};

} // namespace

class DuplicateLinksOutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The walk follows the link to "/" but enters none of the kernel's own file systems (proc, sysfs, devtmpfs, ...)
    // and lists each folder once, whatever the links that reach it; what lies outside the scanned folder is listed
    // under its own path, for what it is.
    void aLinkToTheRootEntersNoPseudoFileSystemAndListsEachFolderOnce()
    {
        LinkedOut fixture;
        const QStringList pseudo = pseudoMountPoints();
        QStringList entered;
        QStringList twice;
        QSet<std::pair<quint64, quint64>> seen;
        QStringList intoPseudo;
        std::atomic<bool> cancel{false};
        DuplicateScanner::Observer observer;
        observer.folderEntered = [&](const QByteArray &path) {
            const QString folder = path.isEmpty() ? QStringLiteral("/") : FileName::decode(path);
            entered.append(folder);
            // By what the folder is when it is listed.
            struct stat status
            {
            };
            if ((isAtOrBelow(folder, fixture.top) || isAtOrBelow(fixture.top, folder))
                && ::stat(path.isEmpty() ? "/" : path.constData(), &status) == 0) {
                const std::pair<quint64, quint64> identity{quint64(status.st_dev), quint64(status.st_ino)};
                if (seen.contains(identity))
                    twice.append(folder);
                seen.insert(identity);
            }
            for (const QString &point : pseudo) {
                // Stopped at once: walking the kernel's files takes minutes.
                if (isAtOrBelow(folder, point)) {
                    intoPseudo.append(folder);
                    cancel = true;
                }
            }
        };
        DuplicateScanner::Request request;
        request.roots = {fixture.documents};
        request.ignorePaths = fixture.rules;
        request.minFileSize = 1;
        const DuplicateScanner::Result result = DuplicateScanner::run(request, cancel, observer);
        QVERIFY2(intoPseudo.isEmpty(), qPrintable(intoPseudo.join(u'\n')));
        QCOMPARE(result.ending, DuplicateScanner::Ending::Completed);

        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u'\n')));
        QVERIFY(entered.contains(QStringLiteral("/")));
        QVERIFY(entered.contains(fixture.outside + QStringLiteral("/deeper")));

        const QList<DuplicateFileGroup> groups = fixture.own(result.groups);
        QCOMPARE(groups.size(), 2);
        QMap<QString, bool> outside;
        for (const DuplicateFileGroup &group : groups) {
            for (const DuplicateFileEntry &file : group.files)
                outside.insert(fixture.nameOf(file), file.outside);
        }
        const QMap<QString, bool> expected{{"a", false}, {"b", false}, {"C", true},
                                           {"D", true},  {"Y1", true}, {"Y2", true}};
        QCOMPARE(outside, expected);
    }

    // Neither a scan nor any marking by rule marks a copy outside the scanned folder; only the copies inside count for
    // the badge and what can be recovered, and the list says which copies lie outside.
    void copiesOutsideAreNeverMarkedByRule_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("marked"); // inside copies marked; "one of a and b" where the walk's order decides
        QTest::newRow("a scan's own marks") << "scan"
                                            << "one of a and b";
        QTest::newRow("Select All") << "select all"
                                    << "one of a and b";
        QTest::newRow("Keep Newest") << "newest"
                                     << "a";
        QTest::newRow("Keep Oldest") << "oldest"
                                     << "b";
        QTest::newRow("Keep Newest of the group") << "group newest"
                                                  << "a";
        QTest::newRow("Keep Oldest of the group") << "group oldest"
                                                  << "b";
        QTest::newRow("Keep Only This, a copy outside") << "only C"
                                                        << "a b";
        QTest::newRow("Keep Only This, a copy inside") << "only b"
                                                       << "a";
    }
    void copiesOutsideAreNeverMarkedByRule()
    {
        QFETCH(QString, action);
        QFETCH(QString, marked);
        LinkedOut fixture;
        TestSettings settings;
        DuplicateService service;
        service.setScanPaths({fixture.documents});
        service.setIgnorePaths(fixture.rules);
        service.setMinFileSize(1);
        service.startScan();
        QTRY_VERIFY_WITH_TIMEOUT(!service.isScanning(), 20000);
        QCOMPARE(fixture.own(service.groups()).size(), 2);

        const auto idOf = [&](const QString &name) {
            for (const DuplicateFileGroup &group : service.groups()) {
                for (const DuplicateFileEntry &file : group.files) {
                    if (fixture.nameOf(file) == name)
                        return std::pair(group.id, file.id);
                }
            }
            return std::pair(QUuid(), QUuid());
        };
        if (action == u"select all") {
            service.selectNone();
            service.selectAllDuplicates();
        } else if (action == u"newest") {
            service.keepNewestInAllGroups();
        } else if (action == u"oldest") {
            service.keepOldestInAllGroups();
        } else if (action == u"group newest") {
            service.keepNewest(idOf(QStringLiteral("a")).first);
        } else if (action == u"group oldest") {
            service.keepOldest(idOf(QStringLiteral("a")).first);
        } else if (action.startsWith(u"only ")) {
            const auto [group, file] = idOf(action.mid(5));
            service.keepOnlyThis(group, file);
        }

        QStringList markedNames;
        for (const DuplicateFileGroup &group : fixture.own(service.groups())) {
            for (const DuplicateFileEntry &file : group.files) {
                if (!file.keep)
                    markedNames.append(fixture.nameOf(file));
            }
        }
        markedNames.sort();
        if (marked == u"one of a and b")
            QVERIFY2(markedNames == QStringList{"a"} || markedNames == QStringList{"b"},
                     qPrintable(markedNames.join(u' ')));
        else
            QCOMPARE(markedNames.join(u' '), marked);

        // Counted as a bulk marking counts: one copy to spare, in the one group with two copies inside; what other
        // tests leave beside the fixture is outside the scanned folder too.
        QCOMPARE(service.duplicateCopyCount(), 1);
        for (const DuplicateFileGroup &group : fixture.own(service.groups())) {
            const bool shared = group.size == Shared.size();
            QCOMPARE(group.extraCopies(), shared ? 1 : 0);
            QCOMPARE(group.wastedBytes() > 0, shared);
            DuplicateListModel model;
            model.setGroups({group});
            QVERIFY(model.data(model.index(0), DuplicateListModel::SubtitleRole)
                        .toString()
                        .endsWith(QStringLiteral(" \u00b7 2 outside the scanned folders")));
            for (int row = 1; row < model.rowCount(); ++row) {
                const DuplicateFileEntry *file = model.fileAt(row);
                QCOMPARE(model.data(model.index(row), DuplicateListModel::OutsideRole).toBool(), file->outside);
                QCOMPARE(model.data(model.index(row), Qt::AccessibleTextRole)
                             .toString()
                             .contains(DuplicateListModel::OutsideText),
                         file->outside);
            }
        }
    }
};

QUILLMERE_TEST(DuplicateLinksOutTest)
#include "tst_DuplicateLinksOut.moc"
