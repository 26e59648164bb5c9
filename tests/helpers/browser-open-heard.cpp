// The File Browser on a real X server with Qt's accessibility bridge on, over the HOME it is given, for tests that
// listen on the accessibility bus to what a screen reader is told when the folder "Docs" there is opened with Return.
// It prints:
//
//   ready PATH      the status bar's count line on the bus, before Return
//   opened          Return opened "Docs" and its listing has come
//
// then stays until its input closes, so that the bus can be asked about the line.

#include "browser/BrowserStatusBar.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserView.h"
#include "browser/FileListView.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSocketNotifier>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FileBrowserView page;
    page.resize(1100, 700);
    page.show();
    FileBrowserModel *model = page.model();
    const auto listed = [model] { return !model->isListing() && !model->isOrdering(); };
    if (!QTest::qWaitForWindowExposed(&page, 30000) || !QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000)
        || !QTest::qWaitFor(listed, 30000)) {
        say(QStringLiteral("not ready"));
        return 1;
    }
    auto *count = page.statusBar()->findChild<QLabel *>(QStringLiteral("itemCount"));
    const QString docs = QDir::homePath() + QStringLiteral("/Docs");
    const qsizetype row = model->rowOfPath(docs);
    if (!count || row < 0) {
        say(QStringLiteral("no Docs"));
        return 1;
    }
    say(QStringLiteral("ready /org/a11y/atspi/accessible/%1")
            .arg(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(count))));

    FileListView *list = page.listView();
    list->setFocus();
    model->handleClick(model->itemAt(row), Qt::NoModifier);
    QTest::keyClick(list, Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return model->currentPath() == docs && listed(); }, 30000)) {
        say(QStringLiteral("not opened"));
        return 1;
    }
    say(QStringLiteral("opened"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
