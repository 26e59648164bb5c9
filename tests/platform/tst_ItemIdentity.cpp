/*
 * Checks that an identity recorded for a file or folder matches the item's later status only while
 * the path still holds that same item. Each row builds a fresh item in a FixtureTree, sets its
 * modification time three days back, records an identity, applies one change on disk, then tests
 * the identity against FileStatus::of the path. A folder recorded with Match::Unchanged must also
 * keep its entries, while one recorded with Match::SameItem may gain new ones.
 */
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/ItemIdentity.h"

#include <QTest>

#include <cstdio>

class ItemIdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives whether the item is a folder, whether it is recorded with Match::Unchanged
    // rather than Match::SameItem, which change to apply by name, and whether the recorded
    // identity must still match afterwards.
    void matchesOnlyTheItemSeen_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("heldUnchanged");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("matches");
        QTest::newRow("file as it was") << false << false << "none" << true;
        QTest::newRow("file grown") << false << false << "grow" << false;
        QTest::newRow("file touched") << false << false << "touch" << false;
        QTest::newRow("file replaced by one of the same size and time") << false << false << "replace" << false;
        QTest::newRow("file replaced by a link") << false << false << "link" << false;
        QTest::newRow("file gone") << false << false << "remove" << false;
        QTest::newRow("folder with a new entry") << true << false << "add entry" << true;
        QTest::newRow("folder with a new entry, held unchanged") << true << true << "add entry" << false;
        QTest::newRow("folder as it was, held unchanged") << true << true << "none" << true;
        QTest::newRow("folder replaced by another") << true << false << "replace" << false;
        QTest::newRow("folder replaced by a link") << true << false << "link" << false;
    }

    void matchesOnlyTheItemSeen()
    {
        QFETCH(bool, folder);
        QFETCH(bool, heldUnchanged);
        QFETCH(QString, change);
        QFETCH(bool, matches);
        FixtureTree tree;
        // A fixed time in the past is set again after each change, so rows can tell a change of
        // time apart from a change of size or of item.
        const QDateTime when = QDateTime::currentDateTimeUtc().addDays(-3);
        const QString item = folder ? tree.folder("item") : tree.file("item", 10);
        QVERIFY(FixtureTree::setModified(item, when));
        const ItemIdentity seen =
            ItemIdentity::of(item, heldUnchanged ? ItemIdentity::Match::Unchanged : ItemIdentity::Match::SameItem);
        QVERIFY(seen.known);

        if (change == "grow") {
            QVERIFY(!tree.file("item", 11).isEmpty());
            // Rewriting the file to 11 bytes moves its time, so the time is set back and only the
            // size differs.
            QVERIFY(FixtureTree::setModified(item, when));
        } else if (change == "touch") {
            QVERIFY(FixtureTree::setModified(item, when.addSecs(1)));
        } else if (change == "replace") {
            // Made while the first still stands, so it cannot reuse its inode.
            const QString other = folder ? tree.folder("other") : tree.file("other", 10);
            QVERIFY(FixtureTree::setModified(other, when));
            // The rename puts a different item at the same path, with its time set to match the
            // first.
            QCOMPARE(std::rename(other.toUtf8().constData(), item.toUtf8().constData()), 0);
            QVERIFY(FixtureTree::setModified(item, when));
        } else if (change == "link") {
            const QString aside = tree.path("aside");
            QCOMPARE(std::rename(item.toUtf8().constData(), aside.toUtf8().constData()), 0);
            QVERIFY(!tree.link("item", aside).isEmpty());
        } else if (change == "remove") {
            QCOMPARE(std::remove(item.toUtf8().constData()), 0);
        } else if (change == "add entry") {
            QVERIFY(!tree.file("item/new", 1).isEmpty());
        }
        QCOMPARE(seen.matches(FileStatus::of(item)), matches);
    }

    void unknownItemMatchesNothing()
    {
        FixtureTree tree;
        const ItemIdentity missing = ItemIdentity::of(tree.path("later"));
        QVERIFY(!missing.known);
        // A file made at the path afterwards must not match an identity recorded while the path
        // held nothing.
        QVERIFY(!missing.matches(FileStatus::of(tree.file("later", 0))));
    }
};

QUILLMERE_TEST(ItemIdentityTest)
#include "tst_ItemIdentity.moc"
