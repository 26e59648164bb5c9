// A run's outcome line on a real X server with Qt's accessibility bridge on, for tests that listen on the
// accessibility bus to what a screen reader is told as the line appears and as it changes while shown. The line is
// made once the bridge is on, as a page built while a screen reader runs makes it. It prints:
//
//   ready PATH      the line's object on the bus, before it shows
//   shown           the line showed with a first outcome
//   changed         the line, still shown, says a second outcome
//
// then stays until its input closes, so that the bus can be asked about the line.

#include "HelperProgram.h"

#include "foundation/RunOutcomeRow.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(600, 200);
    auto *column = new QVBoxLayout(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 30000)
        || !QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000)) {
        HelperProgram::say(QStringLiteral("not ready"));
        return 1;
    }
    auto *line = new RunOutcomeRow(&window);
    line->hide();
    column->addWidget(line);
    HelperProgram::say(QStringLiteral("ready /org/a11y/atspi/accessible/%1")
                           .arg(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(line))));

    line->setOutcome(QStringLiteral("Moved 54 duplicate copies to the Trash (12 MB)"), true);
    line->show();
    // A turn of the event loop later, as another outcome comes while the line shows.
    QTimer::singleShot(0, &app, [line] {
        HelperProgram::say(QStringLiteral("shown"));
        line->setOutcome(QStringLiteral("Moved 3 duplicate copies to the Trash (1 MB)"), true);
        HelperProgram::say(QStringLiteral("changed"));
    });

    return HelperProgram::runUntilInputCloses(app);
}
