#include "DescriptorLimit.h"
#include "DuReference.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/DescriptorBudget.h"
#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/RawDirectory.h"
#include "platform/RegularFileReader.h"
#include "platform/SizeWalk.h"
#include "platform/TreeRemover.h"

#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <semaphore>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray bytes(const QString &path)
{
    return FileName::encode(path);
}

// What each way of opening finds in top: its entry names, its figures, a file's length, or whether it went.
QString answerOf(const QString &opener, const FixtureTree &tree, int rootDescriptor)
{
    const QString top = tree.path("top");
    QStringList names;
    if (opener == "walk") {
        const SizeWalk::Totals totals = SizeWalk(nullptr, 2).measure(bytes(top));
        return QStringLiteral("%1 KiB, %2 files, %3 folders, %4 unreadable")
            .arg(totals.kibibyteBytes() / 1024)
            .arg(totals.files)
            .arg(totals.folders)
            .arg(totals.unreadable);
    }
    if (opener == "reader") {
        for (const DirectoryEntry &entry : DirectoryReader::read(top, true).value_or(QList<DirectoryEntry>()))
            names.append(entry.name);
    } else if (opener == "raw") {
        RawDirectory folder(bytes(top));
        RawDirectory::Type type;
        qsizetype length = 0;
        while (const char *name = folder.nextEntry(&type, &length))
            names.append(QString::fromUtf8(name, length));
    } else if (opener == "handle") {
        for (const QByteArray &name : FolderHandle::open(top).names().value_or(QByteArrayList()))
            names.append(QString::fromUtf8(name));
    } else if (opener == "file") {
        const RegularFileReader reader(bytes(tree.path("top/g")));
        return reader.isOpen() ? QStringLiteral("%1 bytes").arg(reader.size()) : QStringLiteral("not opened");
    } else if (opener == "remover") {
        const FileStatus status = FileStatus::of(top);
        const TreeRemover::Outcome outcome = TreeRemover::removeAt(rootDescriptor, "top", status.device, status.inode);
        return outcome.ok && !FixtureTree::exists(top) ? QStringLiteral("removed") : outcome.message;
    }
    names.sort();
    return names.join(u',');
}

} // namespace

class DescriptorBudgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aShortageIsWaitedOut_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("expected"); // "du" for the walk's figures
        QTest::newRow("size walk") << "walk" << "du";
        QTest::newRow("directory reader") << "reader" << "a,g,h";
        QTest::newRow("raw directory") << "raw" << "a,g,h";
        QTest::newRow("folder handle") << "handle" << "a,g,h";
        QTest::newRow("tree remover") << "remover" << "removed";
        QTest::newRow("file reader (a duplicate's hash)") << "file" << "3000 bytes";
    }

    // While every descriptor the process may have is taken, each way of opening waits for one to come back, then gives
    // the whole answer: never an unreadable folder or file, an empty listing or a failed removal.
    void aShortageIsWaitedOut()
    {
#ifdef QUILLMERE_SANITIZE_UNDEFINED
        // The undefined-behaviour checks look a type up through a pipe of their own, and read their options when they
        // first report: in a process with no descriptor left they report a fault that is none and end it.
        QSKIP("the undefined-behaviour sanitizer cannot check a process left without descriptors");
#endif
        QFETCH(QString, opener);
        QFETCH(QString, expected);
        FixtureTree tree;
        QVERIFY(!tree.file("top/a/b/c/f", 50000).isEmpty());
        QVERIFY(!tree.file("top/g", 3000).isEmpty());
        QVERIFY(!tree.file("top/h/i", 7000).isEmpty());
        if (expected == "du")
            expected = QStringLiteral("%1 KiB, 3 files, 4 folders, 0 unreadable")
                           .arg(DuReference::size(tree.path("top")) / 1024);
        const int root = ::open(bytes(tree.root()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(root >= 0);

        QString answer;
        {
            const DescriptorLimit limit(8);
            if (!limit.isSet()) {
                ::close(root);
                QSKIP("cannot lower the descriptor limit here");
            }
            // The thread starts while descriptors are free: starting one may need some.
            std::binary_semaphore shortage(0);
            std::thread worker([&] {
                shortage.acquire();
                answer = answerOf(opener, tree, root);
            });
            std::vector<int> taken;
            for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                taken.push_back(descriptor);
            QCOMPARE(errno, EMFILE);
            shortage.release();
            // Given back only once the opener is seen waiting for one.
            const bool waited = QTest::qWaitFor([] { return DescriptorBudget::shared().waiting() > 0; }, 5000);
            for (int descriptor : taken)
                ::close(descriptor);
            worker.join();
            QVERIFY(waited);
        }
        ::close(root);
        QCOMPARE(answer, expected);
        QCOMPARE(DescriptorBudget::shared().held(), 0);
    }
};

QUILLMERE_TEST(DescriptorBudgetTest)
#include "tst_DescriptorBudget.moc"
