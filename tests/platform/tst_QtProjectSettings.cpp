#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"

#include "platform/QtProjectSettings.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Qt's file dialogs keep their state in Qt's own settings file, which Qt replaces through QSaveFile: on a full disk
// it would be emptied. Nothing of it is written anywhere, and the one earlier versions kept beside the program's
// settings goes.
class QtProjectSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("/etc/xdg"));
    }

    void aFileDialogWritesNoFile_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("room on the disk") << false;
        QTest::newRow("a full disk") << true;
    }
    void aFileDialogWritesNoFile()
    {
        QFETCH(bool, full);
        FixtureTree tree;
        const QString ours = tree.folder(QStringLiteral("config/Quillmere"));
        tree.file(QStringLiteral("config/Quillmere/QtProject.conf"), QByteArray("[FileDialog]\nviewMode=Detail\n"));
        QtProjectSettings::keepNowhere(ours);
        QVERIFY(!QFileInfo::exists(ours + QStringLiteral("/QtProject.conf")));
        {
            std::optional<FileSizeLimit> limit;
            if (full)
                limit.emplace(0);
            // Qt keeps a dialog's state when the dialog goes.
            QFileDialog dialog(nullptr, QStringLiteral("Choose a Folder"), tree.root());
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setDirectory(ours);
        }
        const QString kept = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
        QVERIFY2(!QFileInfo::exists(kept), qPrintable(kept));
        QDirIterator made(tree.root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        QStringList found;
        while (made.hasNext())
            found.append(QDir(tree.root()).relativeFilePath(made.next()));
        found.sort();
        QCOMPARE(found, (QStringList{QStringLiteral("config"), QStringLiteral("config/Quillmere")}));
    }

    // Nor is Qt's file read from the system's folders ($XDG_CONFIG_DIRS): a FIFO there never holds a dialog up.
    void aFileDialogReadsNoSystemFile()
    {
        FixtureTree tree;
        const QString system = tree.folder(QStringLiteral("xdg"));
        const QByteArray fifo = QFile::encodeName(system + QStringLiteral("/QtProject.conf"));
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_DIRS", QFile::encodeName(system));
        QtProjectSettings::keepNowhere(tree.folder(QStringLiteral("config/Quillmere")));

        // Held at the FIFO, the dialog is let go by a writer after a while, and the test fails.
        std::atomic<bool> opened{false};
        std::atomic<bool> heldUp{false};
        std::thread watch([&] {
            for (int waited = 0; waited < 3000 && !opened; ++waited)
                QThread::msleep(10);
            if (opened)
                return;
            heldUp = true;
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        });
        {
            QFileDialog dialog(nullptr, QStringLiteral("Choose a Folder"), tree.root());
            dialog.setOption(QFileDialog::DontUseNativeDialog);
        }
        opened = true;
        watch.join();
        QVERIFY(!heldUp);
    }
};

QUILLMERE_TEST(QtProjectSettingsTest)
#include "tst_QtProjectSettings.moc"
