#include "AppCommands.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

AppCommands::AppCommands(QMainWindow *window, Handlers handlers)
    : QObject(window)
    , m_handlers(std::move(handlers))
{
    QMenuBar *bar = window->menuBar();
    m_bar = bar;
    auto notify = [](QLatin1StringView name) { return [name] { postAppNotification(QString(name)); }; };
    auto navigate = [](const char *key) { return [key] { postNavigate(QString::fromLatin1(key)); }; };

    // Alt and a title's underlined letter open its menu; F10 opens the first, as on Linux desktops.
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    addItem(file, QStringLiteral("New Folder…"), QKeySequence(QStringLiteral("Ctrl+N")),
            notify(NotificationNames::NewFolder));
    file->addSeparator();
    addItem(file, QStringLiteral("Settings…"), QKeySequence(QStringLiteral("Ctrl+,")),
            notify(NotificationNames::OpenSettings));
    file->addSeparator();
    // The item shows Ctrl+Q but never takes the key (a widget-only shortcut on a menu item): the delegate
    // ends the process first. The mouse path is a normal quit.
    QAction *quit = addItem(file, QStringLiteral("Quit Quillmere"), QKeySequence(QStringLiteral("Ctrl+Q")), [this] {
        if (m_handlers.quit)
            m_handlers.quit();
    });
    quit->setShortcutContext(Qt::WidgetShortcut);

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    addItem(view, QStringLiteral("Dashboard"), QKeySequence(QStringLiteral("Ctrl+1")), navigate("dashboard"));
    addItem(view, QStringLiteral("File Browser"), QKeySequence(QStringLiteral("Ctrl+2")), navigate("fileBrowser"));
    addItem(view, QStringLiteral("Search"), QKeySequence(QStringLiteral("Ctrl+3")), navigate("search"));
    addItem(view, QStringLiteral("Disk Analyzer"), QKeySequence(QStringLiteral("Ctrl+4")), navigate("diskAnalyzer"));
    addItem(view, QStringLiteral("Duplicates"), QKeySequence(QStringLiteral("Ctrl+5")), navigate("duplicates"));
    view->addSeparator();
    addItem(view, QStringLiteral("Bulk Rename"), {}, navigate("bulkRename"));
    addItem(view, QStringLiteral("Cleanup"), {}, navigate("cleanup"));
    addItem(view, QStringLiteral("Organizer"), {}, navigate("organizer"));
    addItem(view, QStringLiteral("App Manager"), {}, navigate("appManager"));

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    // One action for Ctrl+R: a page that rescans on Ctrl+R gets the key, the menu never shadows it.
    addItem(tools, QStringLiteral("Refresh Current View"), QKeySequence(QStringLiteral("Ctrl+R")), [this] {
        if (m_handlers.rescanCurrentPage && m_handlers.rescanCurrentPage())
            return;
        postAppNotification(QString(NotificationNames::Rescan));
    });
    tools->addSeparator();
    addItem(tools, QStringLiteral("Scan for Duplicates"), {}, navigate("duplicates"));
    addItem(tools, QStringLiteral("Quick Cleanup"), {}, navigate("cleanup"));
    addItem(tools, QStringLiteral("Find Ghost Files"), {}, navigate("appManager"));

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    QAction *helpItem = addItem(help, QStringLiteral("Quillmere Help"), QKeySequence(QStringLiteral("Ctrl+?")),
                                notify(NotificationNames::OpenShortcuts));
    // Ctrl+? is typed with Shift. Under X11 and Wayland the keys Ctrl+Shift+/ of a US layout (Ctrl+Shift+ß of a
    // German one) reach the shortcuts as Ctrl+?; other platforms report Ctrl+Shift+?. Binding Ctrl+Shift+/ as well
    // would make that one key press match twice, and Qt fires neither of two matches.
    helpItem->setShortcuts({QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence(QStringLiteral("Ctrl+Shift+?"))});
    addItem(help, QStringLiteral("Keyboard Shortcuts"), QKeySequence(QStringLiteral("Ctrl+/")),
            notify(NotificationNames::OpenShortcuts));
    help->addSeparator();
    addItem(help, QStringLiteral("Replay Welcome Tour"), {}, notify(NotificationNames::OpenOnboarding));
    addItem(help, QStringLiteral("Activity History…"), QKeySequence(QStringLiteral("Shift+Ctrl+Y")),
            notify(NotificationNames::OpenHistory));
    help->addSeparator();
    addItem(help, QStringLiteral("Report a Bug…"), {}, notify(NotificationNames::ReportBug));
    addItem(help, QStringLiteral("Request a Feature…"), {}, notify(NotificationNames::RequestFeature));
    help->addSeparator();
    addItem(help, QStringLiteral("About Quillmere"), {}, [this] {
        if (m_handlers.openAbout)
            m_handlers.openAbout();
    });

    for (QMenu *menu : {file, view, tools, help})
        menu->installEventFilter(this);

    // No page binds F10 alone (Shift+F10 opens a row's menu), so this is its one action.
    m_openMenuBar = new QAction(QStringLiteral("Open the menu bar"), window);
    m_openMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
    m_openMenuBar->setShortcutContext(Qt::WindowShortcut);
    connect(m_openMenuBar, &QAction::triggered, bar, [bar, file] { bar->setActiveAction(file->menuAction()); });
    window->addAction(m_openMenuBar);
}

bool AppCommands::eventFilter(QObject *watched, QEvent *event)
{
    auto *menu = qobject_cast<QMenu *>(watched);
    if (!menu || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // A menu that moves its own highlight from the keyboard takes the keyboard from the window for it, and hands it
    // back through the window's focused control when it closes: a screen reader names that control as focused
    // before the menu bar takes the keyboard. Moved here, the highlight leaves the keyboard where it is, and each
    // item is still told as it is reached.
    const int item = key->key() == Qt::Key_Down ? 1
        : key->key() == Qt::Key_Up              ? -1
        : key->key() == Qt::Key_Home            ? 2
        : key->key() == Qt::Key_End             ? -2
                                                : 0;
    if (item != 0) {
        const bool fromEnd = item == 2 || item == -2;
        if (QAction *next = itemBeside(menu, fromEnd ? nullptr : menu->activeAction(), item > 0 ? 1 : -1))
            menu->setActiveAction(next);
        return true;
    }
    if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
        return QObject::eventFilter(watched, event);
    const bool forward = (key->key() == Qt::Key_Right) != m_bar->isRightToLeft();
    // An item with a menu of its own opens it.
    if (forward && menu->activeAction() && menu->activeAction()->menu())
        return QObject::eventFilter(watched, event);
    QAction *beside = menuBeside(menu, forward ? 1 : -1);
    if (!beside)
        return QObject::eventFilter(watched, event);
    // The menu bar would take the focus from the page and hand it back on every change of menu, and a screen reader
    // names the page's focused control each time: one menu closes and the next opens while the page keeps it. The
    // next one opens first, so the keyboard goes from menu to menu and never back to the window in between (which
    // the desktop would tell as the window activated again); the menu bar then takes it as its open menu.
    if (QMenu *next = beside->menu()) {
        const QRect title = m_bar->actionGeometry(beside);
        next->popup(m_bar->mapToGlobal(QPoint(title.left(), title.bottom() + 1)));
    }
    menu->hide();
    m_bar->setActiveAction(beside);
    if (QMenu *opened = beside->menu()) {
        if (QAction *first = itemBeside(opened, nullptr, 1))
            opened->setActiveAction(first);
    }
    return true;
}

QAction *AppCommands::itemBeside(const QMenu *menu, const QAction *from, int step)
{
    const QList<QAction *> items = menu->actions();
    const qsizetype count = items.size();
    qsizetype at = from ? items.indexOf(from) : -1;
    if (at < 0)
        at = step > 0 ? -1 : count;
    for (qsizetype moved = 1; moved <= count; ++moved) {
        QAction *item = items.at(((at + step * moved) % count + count) % count);
        if (item->isVisible() && item->isEnabled() && !item->isSeparator())
            return item;
    }
    return nullptr;
}

QAction *AppCommands::menuBeside(const QMenu *menu, int step) const
{
    const QList<QAction *> titles = m_bar->actions();
    const qsizetype from = titles.indexOf(menu->menuAction());
    if (from < 0)
        return nullptr;
    const qsizetype count = titles.size();
    for (qsizetype moved = 1; moved < count; ++moved) {
        QAction *title = titles.at(((from + step * moved) % count + count) % count);
        if (title->menu() && title->isVisible() && title->isEnabled() && !title->isSeparator())
            return title;
    }
    return nullptr;
}

QAction *AppCommands::action(const QString &title) const
{
    for (QAction *action : m_actions) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

void AppCommands::postAppNotification(const QString &name)
{
    NotificationCenter::instance().post(name);
}

void AppCommands::postNavigate(const QString &pageKey)
{
    NotificationCenter::instance().post(QString(NotificationNames::Navigate), pageKey);
}

QAction *AppCommands::addItem(QMenu *menu, const QString &title, const QKeySequence &shortcut,
                              std::function<void()> trigger)
{
    QAction *action = menu->addAction(title);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [trigger = std::move(trigger)] { trigger(); });
    m_actions.append(action);
    return action;
}

#include "moc_AppCommands.cpp"
