// The main window on a real desktop with a page whose control opens the folder chooser: Space on that control, the
// path typed into the chooser until its completer's list is open, then Return, again and again. After each try it
// says where the keyboard is:
//
//   quillmere-test-folder-chooser PAGE OPENER PATH TRIES     OPENER: the accessible name of the control
//
//   ready                    the window is active
//   try N: kept ROLE "NAME" (CLASS)  the main window is active again, its keyboard on that control (role as a
//                                    number)
//   try N: lost ...          it is not, with what holds the keyboard instead
//   done

#include "platform/SettingsStore.h"
#include "shell/MainWindow.h"
#include "shell/QuillmereApp.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString describe(QWidget *widget)
{
    QAccessibleInterface *accessible = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!accessible)
        return QStringLiteral("none");
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(int(accessible->role()))
        .arg(accessible->text(QAccessible::Name), QString::fromLatin1(widget->metaObject()->className()));
}

// The chooser, once it is open and active.
QFileDialog *activeChooser()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    return dialog && QApplication::activeWindow() == dialog ? dialog : nullptr;
}

// In the chooser: the path typed where the keyboard is, its completer's list open, then Return.
void answer(QFileDialog *dialog, const QString &path)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    if (!QTest::qWaitFor([field] { return field->hasFocus(); }, 20000)) {
        say(QStringLiteral("no path field"));
        dialog->reject();
        return;
    }
    for (const QChar c : path)
        QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
    QCompleter *completer = field->completer();
    if (!QTest::qWaitFor([completer] { return completer && completer->popup()->isVisible(); }, 20000)) {
        say(QStringLiteral("no completer list"));
        dialog->reject();
        return;
    }
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4) {
        std::fputs("usage: quillmere-test-folder-chooser PAGE OPENER PATH TRIES\n", stderr);
        return 2;
    }
    SettingsStore store(QDir::homePath() + QStringLiteral("/folder-chooser-settings.ini"));
    SettingsStore::setInstance(&store);
    store.setBool(QStringLiteral("onboarding.completed"), true);
    {
        QuillmereApp quillmere(app);
        MainWindow *window = quillmere.mainWindow();
        window->selectPageByKey(args.at(0));
        window->show();
        window->activateWindow();
        QPointer<QWidget> opener;
        const auto found = [&] {
            for (QWidget *widget : window->findChildren<QWidget *>()) {
                if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)
                    && widget->accessibleName() == args.at(1))
                    opener = widget;
            }
            return !opener.isNull();
        };
        if (!QTest::qWaitForWindowActive(window, 30000) || !QTest::qWaitFor(found, 30000)) {
            say(QStringLiteral("not ready"));
            return 1;
        }
        say(QStringLiteral("ready"));
        for (int attempt = 1; attempt <= args.at(3).toInt() && opener; ++attempt) {
            opener->setFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([&] { return opener->hasFocus(); }, 30000)) {
                say(QStringLiteral("try %1: the opener never had the keyboard").arg(attempt));
                break;
            }
            // The chooser runs its own loop once Space has opened it: answered from there.
            QTimer watch;
            watch.setInterval(20);
            QObject::connect(&watch, &QTimer::timeout, [&watch, path = args.at(2)] {
                if (QFileDialog *dialog = activeChooser()) {
                    watch.stop();
                    answer(dialog, path);
                }
            });
            watch.start();
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Space);
            watch.stop();
            const auto kept = [window] {
                QWidget *focused = QApplication::focusWidget();
                return QApplication::activeWindow() == window && focused && focused->window() == window
                    && !describe(focused).contains(QLatin1String("\"\""));
            };
            if (QTest::qWaitFor(kept, 20000)) {
                say(QStringLiteral("try %1: kept %2").arg(attempt).arg(describe(QApplication::focusWidget())));
                continue;
            }
            QWidget *active = QApplication::activeWindow();
            say(QStringLiteral("try %1: lost, active %2, focus %3")
                    .arg(attempt)
                    .arg(active ? QString::fromLatin1(active->metaObject()->className()) : QStringLiteral("none"),
                         describe(QApplication::focusWidget())));
            window->activateWindow();
            QTest::qWaitForWindowActive(window, 30000);
        }
        say(QStringLiteral("done"));
    }
    SettingsStore::setInstance(nullptr);
    return 0;
}
