// A failed uninstall with "Retry with password" on offer, on a real desktop with a window manager, which hands the
// keyboard back to the main window as the sheet closes: the retry has the keyboard, and the banner stays with it
// long past its delay; a retry refused again says so on the same banner and keeps both.

#include "AccessibleDesktop.h"
#include "HelperProgram.h"
#include "TestRegistry.h"

#include "apps/UninstallResult.h"

#include <QAccessible>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class AppFailureKeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_desktop = std::make_unique<AccessibleDesktop>();
        QVERIFY2(m_desktop->isValid(), qPrintable(m_desktop->error()));
    }
    void cleanupTestCase() { m_desktop.reset(); }

    void theRetryKeepsTheKeyboardAndTheBanner_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("the first failure") << QStringList{"uninstall"};
        QTest::newRow("a retry refused again") << QStringList{"uninstall", "retry"};
    }
    void theRetryKeepsTheKeyboardAndTheBanner()
    {
        QFETCH(QStringList, steps);
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(m_desktop->environmentIn(home.path()));
        program.start(HelperProgram::path(QStringLiteral("app-failure")), steps);
        if (!program.waitForFinished(240000)) {
            program.kill();
            program.waitForFinished(30000);
        }
        const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QString said = lines.join(u'\n') + u'\n' + QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(lines.contains(QStringLiteral("ready")) && lines.contains(QStringLiteral("done")), qPrintable(said));
        for (const QString &step : steps) {
            const QString kept = QStringLiteral("after %1: banner shown, focus %2 \"%3\"")
                                     .arg(step)
                                     .arg(int(QAccessible::Button))
                                     .arg(UninstallResult::retryText());
            QVERIFY2(lines.contains(kept), qPrintable(said));
        }
    }

private:
    std::unique_ptr<AccessibleDesktop> m_desktop;
};

QUILLMERE_TEST(AppFailureKeysTest)
#include "tst_AppFailureKeys.moc"
