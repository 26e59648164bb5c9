// The main window on a real X server with Qt's accessibility bridge on, for tests that listen to what a screen
// reader would hear while the menus are used from the keyboard. It opens the menu bar's first menu (by a click on
// its title, or by F10), then presses the keys given, each on the open menu (or, with none open, on the focused
// control), and prints what came of each:
//
//   quillmere-test-menu-keys click|F10 KEY...      KEY: Left, Right, Down, Escape, Return
//   quillmere-test-menu-keys Ctrl+,|settingsButton  Settings opened by its shortcut or the sidebar's button
//
//   ready                       the window is active and the bridge sends events
//   key KEY                     before each key
//   menu TITLE                  the menu open after each step ("none" when none is)
//   item TEXT                   after Down, the open menu's highlighted item ("none" when none is)
//   outside: DESCRIPTION        a focus event for an object that is neither a menu nor the menu bar
//   frame activated             the main window announced as activated
//   window TITLE activated      another window announced as activated (a sheet an item opened)
//   done
//
// It starts on the Bulk Rename page, whose control holds the focus when the menus open.

#include "platform/SettingsStore.h"
#include "shell/MainWindow.h"
#include "shell/QuillmereApp.h"
#include "shell/SidebarButton.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdio>

namespace {

MainWindow *s_window = nullptr;

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool isMenuObject(const QObject *object)
{
    for (; object; object = object->parent()) {
        if (qobject_cast<const QMenu *>(object) || qobject_cast<const QMenuBar *>(object))
            return true;
    }
    return false;
}

void heard(QAccessibleEvent *event)
{
    QObject *object = event->object();
    auto *widget = qobject_cast<QWidget *>(object);
    if (event->type() == QAccessible::Focus && !isMenuObject(object)) {
        QString name;
        if (QAccessibleInterface *accessible = event->accessibleInterface())
            name = accessible->text(QAccessible::Name);
        // A window the keys opened holds its own focus.
        const QString where = !widget || widget->window() == s_window
            ? QStringLiteral("outside")
            : QStringLiteral("in %1").arg(widget->window()->windowTitle());
        say(QStringLiteral("%1: %2 \"%3\"")
                .arg(where, object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"),
                     name));
    }
    // Told as the window gains the focus and as it loses it; the bridge announces it as an activation whenever the
    // window then reads as active.
    QAccessibleInterface *accessible = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (event->type() == QAccessible::StateChanged && widget && widget->isWindow() && widget->windowType() != Qt::Popup
        && static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().active && accessible
        && accessible->state().active) {
        say(widget == s_window ? QStringLiteral("frame activated")
                               : QStringLiteral("window %1 activated").arg(widget->windowTitle()));
    }
}

QString openMenuTitle()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu ? menu->title().remove(u'&') : QStringLiteral("none");
}

// The open menu and its highlighted item.
QString menuState()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *item = menu ? menu->activeAction() : nullptr;
    return openMenuTitle() + u'\n' + (item ? item->text() : QString());
}

// Each key opens, moves to or closes a menu, or moves its highlight: waits until it has, on a loaded machine too,
// then a little longer, as the desktop's focus events for the popups come back through the X server.
void settleAfter(const QString &stateBefore)
{
    // A key that leaves the menus as they were is told by the lines that follow, not here.
    static_cast<void>(QTest::qWaitFor([&] { return menuState() != stateBefore; }, 20000));
    QTest::qWait(400);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QStringList openings{"click", "F10", "Ctrl+,", "settingsButton"};
    if (args.isEmpty() || !openings.contains(args.first())) {
        std::fputs("usage: quillmere-test-menu-keys click|F10|Ctrl+,|settingsButton KEY...\n", stderr);
        return 2;
    }
    SettingsStore store(QDir::homePath() + QStringLiteral("/menu-keys-settings.ini"));
    SettingsStore::setInstance(&store);
    store.setBool(QStringLiteral("onboarding.completed"), true);
    {
        QuillmereApp quillmere(app);
        MainWindow *window = quillmere.mainWindow();
        s_window = window;
        window->selectPageByKey(QStringLiteral("bulkRename"));
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 30000)
            || !QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000)) {
            say(QStringLiteral("not ready"));
            return 1;
        }
        QWidget *start = args.first() == u"settingsButton" ? window->findChild<QWidget *>(args.first())
                                                           : window->findChild<SidebarButton *>();
        start->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([start] { return start->hasFocus(); }, 20000)) {
            say(QStringLiteral("not ready"));
            return 1;
        }
        QTest::qWait(300); // the focus event of that move is not counted
        QAccessible::installUpdateHandler(heard);
        say(QStringLiteral("ready"));

        if (args.first() == u"Ctrl+," || args.first() == u"settingsButton") {
            // Settings opened straight from the page: its shortcut, or the sidebar's button.
            if (args.first() == u"Ctrl+,")
                QTest::keyClick(start, Qt::Key_Comma, Qt::ControlModifier);
            else
                QTest::keyClick(start, Qt::Key_Space);
            if (!QTest::qWaitFor([window] { return QApplication::activeWindow() != window; }, 20000)) {
                say(QStringLiteral("settings not opened"));
                return 1;
            }
            QTest::qWait(400);
        } else if (args.first() == u"click") {
            QMenuBar *bar = window->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().constFirst()).center());
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        }
        const bool menus = args.first() == u"click" || args.first() == u"F10";
        if (menus) {
            settleAfter(QStringLiteral("none\n"));
            say(QStringLiteral("menu ") + openMenuTitle());
        }
        for (const QString &key : menus ? args.mid(1) : QStringList()) {
            say(QStringLiteral("key ") + key);
            QWidget *target =
                QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
            const Qt::Key code = key == u"Left" ? Qt::Key_Left
                : key == u"Right"               ? Qt::Key_Right
                : key == u"Down"                ? Qt::Key_Down
                : key == u"Return"              ? Qt::Key_Return
                                                : Qt::Key_Escape;
            const QString before = menuState();
            QTest::keyClick(target, code);
            settleAfter(before);
            say(QStringLiteral("menu ") + openMenuTitle());
            if (code == Qt::Key_Down) {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QAction *item = menu ? menu->activeAction() : nullptr;
                say(QStringLiteral("item ") + (item ? item->text() : QStringLiteral("none")));
            }
        }
        QAccessible::installUpdateHandler(nullptr);
        say(QStringLiteral("done"));
    }
    SettingsStore::setInstance(nullptr);
    return 0;
}
