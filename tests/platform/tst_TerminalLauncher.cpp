/*
 * Checks how LinuxTerminalLauncher picks a terminal program and starts it, with environment lookup
 * and PATH search replaced by lambdas so only the test's $TERMINAL and listed executables are
 * seen. A FakeProcessRunner made in each test records every start request, and the tests read its
 * calls to check program, arguments, working folder and detachment. The last test checks that
 * TerminalLauncher::instance() returns a FakeTerminalLauncher while one lives and a
 * LinuxTerminalLauncher otherwise.
 */
#include "TestRegistry.h"

#include "FakeProcessRunner.h"
#include "FakeTerminalLauncher.h"
#include "platform/LinuxTerminalLauncher.h"

#include <QHash>
#include <QTest>

class TerminalLauncherTest : public QObject
{
    Q_OBJECT

private:
    // A launcher that sees only the given $TERMINAL and the given executables on PATH.
    static LinuxTerminalLauncher launcher(const QString &terminalVariable, const QStringList &onPath)
    {
        // The first lambda answers only the TERMINAL variable; the second resolves a listed name
        // to /usr/bin/name and any other name to an empty string, meaning not found.
        return LinuxTerminalLauncher(
            [terminalVariable](const QString &name) { return name == "TERMINAL" ? terminalVariable : QString(); },
            [onPath](const QString &name) { return onPath.contains(name) ? "/usr/bin/" + name : QString(); });
    }

private Q_SLOTS:
    void choosesTheTerminal_data()
    {
        QTest::addColumn<QString>("terminalVariable");
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<QString>("program");
        // The rows fix the order of choice: a $TERMINAL that resolves, an absolute $TERMINAL used
        // as it is, then x-terminal-emulator, then known terminals with konsole ahead of
        // xfce4-terminal and xterm, and xterm only when nothing else is found.
        QTest::newRow("$TERMINAL wins over x-terminal-emulator")
            << "kitty" << QStringList{"kitty", "x-terminal-emulator", "xterm"} << "/usr/bin/kitty";
        QTest::newRow("absolute $TERMINAL used as it is")
            << "/opt/term/bin/term" << QStringList{"x-terminal-emulator"} << "/opt/term/bin/term";
        QTest::newRow("x-terminal-emulator without $TERMINAL")
            << "" << QStringList{"xterm", "gnome-terminal", "x-terminal-emulator"} << "/usr/bin/x-terminal-emulator";
        QTest::newRow("$TERMINAL not found falls back")
            << "missing-term" << QStringList{"x-terminal-emulator"} << "/usr/bin/x-terminal-emulator";
        QTest::newRow("known terminals in order")
            << "" << QStringList{"xterm", "konsole", "xfce4-terminal"} << "/usr/bin/konsole";
        QTest::newRow("xterm last") << "" << QStringList{"xterm"} << "/usr/bin/xterm";
    }
    void choosesTheTerminal()
    {
        QFETCH(QString, terminalVariable);
        QFETCH(QStringList, onPath);
        QFETCH(QString, program);
        FakeProcessRunner runner;
        const QString folder = "/home/a/Projects/with space";

        QVERIFY(launcher(terminalVariable, onPath).openTerminal(folder));

        QCOMPARE(runner.calls().size(), 1);
        const FakeProcessRunner::Call call = runner.calls().constFirst();
        QVERIFY(call.detached);
        QCOMPARE(call.program, program);
        // The folder is passed only as the working directory, never as an argument, so a path with
        // spaces needs no quoting.
        QCOMPARE(call.arguments, QStringList());
        QCOMPARE(call.workingDirectory, folder);
    }

    void startsNothingWithoutATerminalOrFolder_data()
    {
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no terminal on PATH") << QStringList{"bash", "terminator"} << "/home/a";
        // An empty folder starts nothing even though a terminal is available.
        QTest::newRow("empty folder") << QStringList{"x-terminal-emulator"} << "";
    }
    void startsNothingWithoutATerminalOrFolder()
    {
        QFETCH(QStringList, onPath);
        QFETCH(QString, folder);
        FakeProcessRunner runner;

        QVERIFY(!launcher("", onPath).openTerminal(folder));
        QVERIFY(runner.calls().isEmpty());
    }

    void failedStartIsReported()
    {
        FakeProcessRunner runner;
        // A default ProcessResult is taken as a failed start: the launcher still tries once and
        // then reports false.
        runner.setHandler([](const FakeProcessRunner::Call &) { return ProcessResult{}; });

        QVERIFY(!launcher("", {"x-terminal-emulator"}).openTerminal("/home/a"));
        QCOMPARE(runner.calls().size(), 1);
    }

    void replacementIsUsedUntilRemoved()
    {
        // Without a replacement, the shared instance is the Linux launcher.
        QVERIFY(dynamic_cast<LinuxTerminalLauncher *>(&TerminalLauncher::instance()));
        {
            FakeTerminalLauncher terminal;
            QCOMPARE(&TerminalLauncher::instance(), &terminal);
            QVERIFY(TerminalLauncher::instance().openTerminal("/home/a"));
            terminal.setSucceeds(false);
            QVERIFY(!TerminalLauncher::instance().openTerminal("/tmp"));
            // The fake records every folder asked for, whether its answer was success or failure.
            QCOMPARE(terminal.openedFolders(), QStringList({"/home/a", "/tmp"}));
        }
        // Leaving the scope destroys the fake and restores the Linux launcher.
        QVERIFY(dynamic_cast<LinuxTerminalLauncher *>(&TerminalLauncher::instance()));
    }
};

QUILLMERE_TEST(TerminalLauncherTest)
#include "tst_TerminalLauncher.moc"
