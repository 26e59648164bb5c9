// The program on a real X server with Qt's accessibility bridge on, for tests that listen on the accessibility bus to
// what a screen reader hears when keys are pressed on a page or a sheet. It opens the place over the home it is given,
// waits until the place is ready and the keyboard is on the control to start from, then presses the keys, each once
// the one before has done its work (a menu opened, the keyboard moved) or has had a fair chance to:
//
//   quillmere-test-keys-heard PLACE START KEY...
//
//   PLACE   a page key (diskAnalyzer, duplicates, appManager, ...), with ":scanned" after it to run the page's
//           rescan first, or "appManager:ghosts" for its Ghost Files tab; or a sheet: settings (its Advanced section
//           open), history, tour
//   START   first (the page's first row), #OBJECTNAME or @NAME (a pattern of the whole accessible name) of a control
//           shown and enabled; the place is ready once no spinner shows in it
//   KEY     as QKeySequence writes it: Space, Return, Menu, Up, Tab, Shift+Tab, Backspace, ...; or @NAME: no key,
//           the keys go on once the keyboard is on a control so named (a run's outcome shown, say)
//
// It prints:
//
//   ready PATH       the marker's object on the bus: it shows just before the first key, so what the bus carries
//                    after its "showing" is what the keys did
//   pressed          every key was pressed
//   not ready WHY    the place or the control to start from never came
//
// then stays until its input closes, so that the bus can be asked about what it heard.

#include "HelperProgram.h"

#include "apps/AppService.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/PageCommands.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsStore.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"
#include "shell/QuillmereApp.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeySequence>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int ReadyMs = 60000;
// How long a key that changes nothing the helper can see is given before the next one.
constexpr int KeyMs = 5000;

// The window the keys go to: a sheet or an alert over the main window, else the main window.
QWidget *keyWindow(QWidget *main)
{
    QWidget *active = QApplication::activeModalWidget();
    return active ? active : (QApplication::activeWindow() ? QApplication::activeWindow() : main);
}

QWidget *findControl(QWidget *window, const QString &start)
{
    const QRegularExpression name(QRegularExpression::anchoredPattern(start.mid(1)));
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (start.startsWith(u'#') ? widget->objectName() == start.mid(1)
                                   : name.match(widget->accessibleName()).hasMatch())
            return widget;
    }
    return nullptr;
}

// Still working: a scan, a load or a move shows its spinner meanwhile.
bool isBusy(QWidget *window)
{
    const QList<ActivitySpinner *> spinners = window->findChildren<ActivitySpinner *>();
    return std::any_of(spinners.cbegin(), spinners.cend(), [](const QWidget *spinner) { return spinner->isVisible(); });
}

// Puts the keyboard where the keys start; true once it is there.
bool placeKeyboard(QWidget *main, QWidget *page, const QString &start)
{
    if (isBusy(main) || isBusy(keyWindow(main)))
        return false;
    if (start == u"first") {
        if (auto *commands = dynamic_cast<PageCommands *>(page))
            commands->selectFirst();
        const auto *list = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
        return list && list->currentIndex().isValid() && page->isAncestorOf(list);
    }
    QWidget *control = findControl(keyWindow(main), start);
    if (control && !control->hasFocus())
        control->setFocus(Qt::TabFocusReason);
    return control && control->hasFocus();
}

// What a screen reader calls the control that has the keyboard.
QString focusedName()
{
    QWidget *focused = QApplication::focusWidget();
    QAccessibleInterface *accessible = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// What a key may change that the next key depends on.
QString keyboardState(QWidget *main)
{
    const QWidget *focused = QApplication::focusWidget();
    return QStringLiteral("%1 %2 %3")
        .arg(quintptr(QApplication::activePopupWidget()))
        .arg(quintptr(keyWindow(main)))
        .arg(quintptr(focused));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fputs("usage: quillmere-test-keys-heard PLACE START KEY...\n", stderr);
        return 2;
    }
    const QString place = args.at(0).section(u':', 0, 0);
    const QString mode = args.at(0).section(u':', 1);
    const QString start = args.at(1);
    const QStringList keys = args.mid(2);
    const QMap<QString, QLatin1StringView> sheets{{QStringLiteral("settings"), NotificationNames::OpenSettings},
                                                  {QStringLiteral("history"), NotificationNames::OpenHistory},
                                                  {QStringLiteral("tour"), NotificationNames::OpenOnboarding}};

    SettingsStore store(QDir::homePath() + QStringLiteral("/keys-heard-settings.ini"));
    SettingsStore::setInstance(&store);
    store.setBool(QStringLiteral("onboarding.completed"), true);
    store.setBool(QStringLiteral("settings.showAdvanced"), true);
    // The apps are the test home's alone.
    AppService::shared().setHomePath(QDir::homePath());
    if (mode == u"ghosts") {
        AppService::shared().setOpenOnGhostsTab(true);
        AppService::shared().scanGhosts();
    }
    int status = 0;
    {
        QuillmereApp quillmere(app);
        MainWindow *window = quillmere.mainWindow();
        if (!sheets.contains(place) && !window->selectPageByKey(place)) {
            HelperProgram::say(QStringLiteral("not ready: no place ") + place);
            return 2;
        }
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, ReadyMs)
            || !QTest::qWaitFor([] { return QAccessible::isActive(); }, ReadyMs)) {
            HelperProgram::say(QStringLiteral("not ready: the window"));
            return 1;
        }
        auto *marker = new QWidget(window);
        marker->setGeometry(0, 0, 1, 1);
        marker->hide();
        QWidget *page = window->findChild<MainContentView *>()->pageView();
        if (sheets.contains(place)) {
            NotificationCenter::instance().post(QString(sheets.value(place)));
            if (!QTest::qWaitFor([window] { return keyWindow(window) != window; }, ReadyMs)) {
                HelperProgram::say(QStringLiteral("not ready: no sheet"));
                return 1;
            }
        } else if (mode == u"scanned") {
            if (auto *commands = dynamic_cast<PageCommands *>(page))
                commands->rescan();
        }
        if (!QTest::qWaitFor([&] { return placeKeyboard(window, page, start); }, ReadyMs)) {
            HelperProgram::say(QStringLiteral("not ready: no ") + start);
            return 1;
        }

        HelperProgram::say(QStringLiteral("ready /org/a11y/atspi/accessible/%1")
                               .arg(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(marker))));
        marker->show();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys.at(i).startsWith(u'@')) {
                const QRegularExpression name(QRegularExpression::anchoredPattern(keys.at(i).mid(1)));
                if (!QTest::qWaitFor([&] { return name.match(focusedName()).hasMatch(); }, ReadyMs)) {
                    HelperProgram::say(
                        QStringLiteral("never on %1: the keyboard on \"%2\"").arg(keys.at(i), focusedName()));
                    break;
                }
                continue;
            }
            const QKeyCombination key = QKeySequence::fromString(keys.at(i))[0];
            // A sheet or an alert just opened takes keys once the window manager has activated it.
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    const QWidget *expected = keyWindow(window);
                    return expected && QGuiApplication::focusWindow() == expected->windowHandle();
                },
                KeyMs));
            // Through the window, as the desktop hands a key over: shortcuts and the Menu key's menu work as they do.
            QWindow *target =
                QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : keyWindow(window)->windowHandle();
            const QString before = keyboardState(window);
            // The X server's keyboard asks for the focused control's menu with the Menu key, before the key itself.
            if (key.key() == Qt::Key_Menu && QApplication::focusWidget()) {
                QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), key.keyboardModifiers());
                QApplication::sendEvent(QApplication::focusWidget(), &menu);
            }
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            if (i + 1 < keys.size())
                static_cast<void>(QTest::qWaitFor([&] { return keyboardState(window) != before; }, KeyMs));
        }
        HelperProgram::say(QStringLiteral("pressed"));

        status = HelperProgram::runUntilInputCloses(app);
    }
    SettingsStore::setInstance(nullptr);
    return status;
}
