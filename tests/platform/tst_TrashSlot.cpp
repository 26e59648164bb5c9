/*
 * Checks that TrashSlot::claim writes an item's .trashinfo before the item is moved in, and that
 * on every outcome the Trash keeps a record only beside its item. A scripted commit callback gives
 * a preset answer for each name tried: an errno, a throw, or 0, which performs the real no-replace
 * rename. The callback also notes whether the record for that name already existed when it was
 * called. Afterwards a failed claim must leave info and files empty and the item untouched. A
 * successful claim must leave exactly one record, naming the moved item and starting with the
 * Trash Info header.
 */
#include "RawFiles.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/NoReplaceMove.h"
#include "platform/TrashSlot.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>

// The claim of a name in a Trash: its .trashinfo exists before the item is put in, and whatever way the
// claim ends, the Trash holds a .trashinfo only beside its item.
class TrashSlotTest : public QObject
{
    Q_OBJECT

private:
    // What the item's move answers at each name tried: 0 puts the item in, -1 throws.
    static constexpr int Throws = -1;

private Q_SLOTS:
    // Each row lists the answer for each name tried, in order, and the error the slot should end
    // with. For example, "name taken, then in" answers EEXIST at the first name, so claim must try
    // a second name, where 0 moves the item and the error stays 0.
    void recordOnlyBesideItsItem_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("item goes in") << QList<int>{0} << 0;
        QTest::newRow("name taken, then in") << QList<int>{EEXIST, 0} << 0;
        QTest::newRow("another file system") << QList<int>{EXDEV} << EXDEV;
        QTest::newRow("rename refused") << QList<int>{EACCES} << EACCES;
        QTest::newRow("item changed at the last moment") << QList<int>{ESTALE} << ESTALE;
        QTest::newRow("item gone at the last moment") << QList<int>{ENOENT} << ENOENT;
        QTest::newRow("name taken, then refused") << QList<int>{EEXIST, EPERM} << EPERM;
        QTest::newRow("move throws") << QList<int>{Throws} << Throws;
    }
    void recordOnlyBesideItsItem()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, errorCode);
        TempFolder dir;
        const QByteArray root = dir.bytes() + "/Trash";
        const QByteArray item = dir.bytes() + "/notes.txt";
        QVERIFY(RawFiles::makeFolder(root) && RawFiles::makeFolder(root + "/files")
                && RawFiles::makeFolder(root + "/info"));
        QVERIFY(RawFiles::writeFile(item, "mine"));

        // asked counts the calls to commit. It must end equal to answers.size(), so claim tries
        // another name only after EEXIST and stops at the first other answer.
        qsizetype asked = 0;
        bool recordFirst = true;
        const auto commit = [&](int folder, const QByteArray &files) {
            const QByteArray name = files.mid(files.lastIndexOf('/') + 1);
            // recordFirst stays true only if, at every call, the .trashinfo for the name being
            // tried was already on disk.
            recordFirst = recordFirst && RawFiles::exists(root + "/info/" + name + TrashSlot::InfoSuffix);
            // A call beyond the script gets EIO, and it would also make asked exceed
            // answers.size().
            const int answer = answers.value(asked++, EIO);
            if (answer == Throws)
                throw std::runtime_error("out of memory");
            // A nonzero answer is returned without touching the item. Only 0 performs the real
            // move into the files folder.
            return answer != 0 ? answer : NoReplaceMove::renameAt(AT_FDCWD, item, folder, files);
        };
        TrashSlot slot;
        bool threw = false;
        try {
            slot = TrashSlot::claim(AT_FDCWD, root, "notes.txt", item, commit);
        } catch (const std::runtime_error &) {
            threw = true;
        }

        QCOMPARE(asked, answers.size());
        QVERIFY(recordFirst);
        QCOMPARE(threw, errorCode == Throws);
        if (errorCode != 0) {
            // When claim throws, slot keeps its default value, so its error is not checked.
            if (!threw)
                QCOMPARE(slot.error, errorCode);
            // After any failure, including a throw, the record claim wrote must be gone and the
            // item must still hold its bytes.
            QVERIFY(RawFiles::names(root + "/info").isEmpty());
            QVERIFY(RawFiles::names(root + "/files").isEmpty());
            QCOMPARE(RawFiles::readFile(item), QByteArray("mine"));
            return;
        }
        QCOMPARE(slot.error, 0);
        QVERIFY(!RawFiles::exists(item));
        QCOMPARE(RawFiles::readFile(slot.files), QByteArray("mine"));
        const QByteArray name = slot.files.mid(slot.files.lastIndexOf('/') + 1);
        QCOMPARE(slot.info, root + "/info/" + name + TrashSlot::InfoSuffix);
        QCOMPARE(RawFiles::names(root + "/info"), QList<QByteArray>{name + TrashSlot::InfoSuffix});
        // The record starts with the header line and then the item's path, percent-encoded with
        // '/' kept as is. For example, "/a b/x" would be written as "/a%20b/x".
        QVERIFY(RawFiles::readFile(slot.info).startsWith("[Trash Info]\nPath=" + item.toPercentEncoding("/") + '\n'));
    }
};

QUILLMERE_TEST(TrashSlotTest)
#include "tst_TrashSlot.moc"
