// The folder chooser answered from the keyboard on a real desktop with a window manager: a path typed until the
// completer's list is open, then Return. The main window must be active again with the keyboard on a named
// control, every time: the window system's hand-back races the list's closing.

#include "AccessibleDesktop.h"
#include "FixtureTree.h"
#include "HelperProgram.h"
#include "TestRegistry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class FolderChooserKeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_desktop = std::make_unique<AccessibleDesktop>();
        QVERIFY2(m_desktop->isValid(), qPrintable(m_desktop->error()));
    }
    void cleanupTestCase() { m_desktop.reset(); }

    void theWindowHasTheKeyboardAfterReturnInTheCompleter_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("opener");
        QTest::newRow("Bulk Rename's Choose Folder") << "bulkRename"
                                                     << "Choose Folder...";
        QTest::newRow("the Organizer's Change") << "organizer"
                                                << "Change source folder";
    }
    void theWindowHasTheKeyboardAfterReturnInTheCompleter()
    {
        QFETCH(QString, page);
        QFETCH(QString, opener);
        QTemporaryDir home;
        FixtureTree tree;
        // Two folders with one beginning: the completer lists both until the whole name is typed.
        tree.file(QStringLiteral("alpha/a.txt"), 4);
        tree.file(QStringLiteral("alpine/b.txt"), 4);
        constexpr int Tries = 6;
        QProcess program;
        program.setProcessEnvironment(m_desktop->environmentIn(home.path()));
        program.start(HelperProgram::path(QStringLiteral("folder-chooser")),
                      {page, opener, tree.path(QStringLiteral("alpha")), QString::number(Tries)});
        if (!program.waitForFinished(240000)) {
            program.kill();
            program.waitForFinished(30000);
        }
        const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QString said = lines.join(u'\n') + u'\n' + QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(lines.contains(QStringLiteral("ready")) && lines.contains(QStringLiteral("done")), qPrintable(said));
        for (int attempt = 1; attempt <= Tries; ++attempt) {
            const QString prefix = QStringLiteral("try %1: kept ").arg(attempt);
            QVERIFY2(
                std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.startsWith(prefix); }),
                qPrintable(said));
        }
    }

private:
    std::unique_ptr<AccessibleDesktop> m_desktop;
};

QUILLMERE_TEST(FolderChooserKeysTest)
#include "tst_FolderChooserKeys.moc"
