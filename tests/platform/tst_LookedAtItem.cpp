/*
 * Checks that LookedAtItem removes or moves aside a name only while it still names the item that
 * was looked at. The item is taken from a path, then the name is left alone, replaced by a renamed
 * document, replaced by a link, or deleted. The call is then made relative to an open descriptor
 * of its folder. Each case checks the return code, the names left in the folder and, when the name
 * was replaced, that the replacement is untouched.
 */
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/FileDescriptor.h"
#include "platform/LookedAtItem.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct stat statusOf(const QString &path)
{
    // Zero-initialised; lstat does not follow links, so a link is compared by its own inode and
    // mode.
    struct stat status
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

} // namespace

// A name the program looked at is moved aside or removed only while it still holds the item looked at: a file put
// at the name since stays there, whole, and nothing else is left under another name.
class LookedAtItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheItemLookedAtGoes_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("since");
        QTest::addColumn<int>("outcome");
        // Each step is tried for the three cases, and the two "gone" rows are added once each.
        for (const bool remove : {true, false}) {
            const char *step = remove ? "removed" : "moved aside";
            QTest::addRow("%s while still there", step) << remove << "nothing" << 0;
            QTest::addRow("%s after a document took its name", step) << remove << "document" << LookedAtItem::Replaced;
            QTest::addRow("%s after a link took its name", step) << remove << "link" << LookedAtItem::Replaced;
        }
        // Removing an item that is already gone counts as done (0), but moving it aside fails with
        // ENOENT.
        QTest::addRow("removed when already gone") << true << "gone" << 0;
        QTest::addRow("moved aside when already gone") << false << "gone" << ENOENT;
    }
    void onlyTheItemLookedAtGoes()
    {
        QFETCH(bool, remove);
        QFETCH(QString, since);
        QFETCH(int, outcome);
        FixtureTree tree;
        const QString path = tree.file(QStringLiteral("data/item"), QByteArray("the program's own"));
        const QString document = tree.file(QStringLiteral("thesis.odt"), QByteArray("the user's thesis"));
        // Held from here, as a step that looks does: its inode cannot come back as the link's or the document's.
        const LookedAtItem item = LookedAtItem::at(QFile::encodeName(path));
        QVERIFY(item.found());
        // Renaming the document onto the name leaves a different inode there with the user's
        // contents.
        if (since == u"document")
            QVERIFY(QFile::remove(path) && QFile::rename(document, path));
        else if (since == u"link")
            QVERIFY(QFile::remove(path) && QFile::link(document, path));
        else if (since == u"gone")
            QVERIFY(QFile::remove(path));
        // Records what is at the name before the call, to show afterwards that the call left it as
        // it was.
        const struct stat before = statusOf(path);

        // The calls act on names relative to this folder descriptor.
        const FileDescriptor folder(::open(QFile::encodeName(tree.path(QStringLiteral("data"))).constData(),
                                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QVERIFY(folder.isOpen());
        const int code =
            remove ? item.remove(folder.get(), "item") : item.moveAside(folder.get(), "item", "item.unusable-1");
        QCOMPARE(code, outcome);

        // Only a moved-aside untouched item leaves its new name; a replaced name keeps "item";
        // every other case leaves the folder empty.
        QStringList expected;
        if (since == u"nothing" && !remove)
            expected = QStringList{QStringLiteral("item.unusable-1")};
        else if (since == u"document" || since == u"link")
            expected = QStringList{QStringLiteral("item")};
        QCOMPARE(QDir(tree.path(QStringLiteral("data")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 expected);
        if (since == u"document" || since == u"link") {
            const struct stat after = statusOf(path);
            // The same inode and mode show the replacement is still the very same item, and for a
            // link still a link.
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mode, before.st_mode);
        }
        if (since == u"document")
            QCOMPARE(FixtureTree::contents(path), QByteArray("the user's thesis"));
    }
};

QUILLMERE_TEST(LookedAtItemTest)
#include "tst_LookedAtItem.moc"
