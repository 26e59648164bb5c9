// Developer tool: quillmere-screenshot KEY FILE [--wait-ms N] [--set KEY=VALUE]... [--step N] [--size WxH]
//                                      [--folder DIR] [--rescan] [--select-first] [--find TEXT --replace TEXT]
//                                      [--hold DIR] [--click NAME]...
// Builds the program's main window and shows KEY: a page key ("dashboard", "cleanup", ...) saves the
// main window; a sheet key ("settings", "shortcuts", "history", "onboarding") or "about" opens that
// sheet or window and saves it alone ("waiting": the window a start shows while an earlier copy finishes,
// with a sample run's progress). The run uses a temporary settings file, so the user's own
// settings are neither read nor written; --set stores a value in it first, and --step moves the tour
// on by N pages. Everything else is the home's: a run a click starts changes files under $HOME and writes
// that home's history. Shared page options: --folder answers the page's folder picker with DIR, --rescan runs
// the page's own rescan, --select-first selects its first row; then --wait-ms passes before the shot.
// Bulk Rename: --folder also chooses that folder, as its folder button would; --find and --replace fill
// its first rule. App Manager: --tab ghosts opens it on the Ghost Files tab (as the Dashboard asks) and
// scans for ghosts; the shot waits for its scans to end, up to 20 s past --wait-ms. --click NAME presses
// the shown control named NAME (accessible name, text or object name) once the wait is over, each in
// the order given with the wait again after it, to reach a state (a chosen filter, a finished run); a control
// of an open dialog comes before one of the page behind it. A control not shown yet is waited for, up to 20 s; on a
// page, the first such one makes the page run its own scan first (as --rescan does) unless it ran one. --hold DIR keeps
// a stand-in run ("Organizing files") changing DIR until the shot is taken: a page's run over DIR shows the line of its
// refusal.

#include "apps/AppService.h"
#include "foundation/FileRun.h"
#include "foundation/PageCommands.h"
#include "platform/FileReplacer.h"
#include "platform/FolderPicker.h"
#include "platform/ProcessExit.h"
#include "platform/SettingsStore.h"
#include "rename/BulkRenameModel.h"
#include "rename/BulkRenameView.h"
#include "shell/AboutView.h"
#include "shell/ContentView.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"
#include "shell/QuillmereApp.h"
#include "shell/WaitingForFinishView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <optional>

namespace {

int usage(const QString &message)
{
    QTextStream err(stderr);
    if (!message.isEmpty())
        err << "quillmere-screenshot: " << message << '\n';
    err << "usage: quillmere-screenshot KEY FILE [--wait-ms N] [--set KEY=VALUE]... [--step N] [--size WxH]\n"
           "                            [--folder DIR] [--rescan] [--select-first] [--find TEXT --replace TEXT]\n"
           "                            [--tab ghosts] [--hold DIR] [--click NAME]...\n"
           "  KEY: a page key, or settings, shortcuts, history, onboarding, about, waiting\n"
           "  Only the settings are temporary: a run a --click starts changes files under $HOME and writes its\n"
           "  history, as the program would (use HOME=/tmp/demo, a throw-away home, for those).\n";
    return 2;
}

std::optional<ContentView::Sheet> sheetForKey(const QString &key)
{
    if (key == QLatin1String("settings"))
        return ContentView::Sheet::Settings;
    if (key == QLatin1String("shortcuts"))
        return ContentView::Sheet::Shortcuts;
    if (key == QLatin1String("history"))
        return ContentView::Sheet::History;
    if (key == QLatin1String("onboarding"))
        return ContentView::Sheet::Onboarding;
    return std::nullopt;
}

// Takes "--name VALUE" out of args; false when the value is missing.
bool takeOption(QStringList &args, const QString &name, QString *value)
{
    const int at = int(args.indexOf(name));
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    *value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

// Takes a bare "--name" out of args.
bool takeFlag(QStringList &args, const QString &name)
{
    return args.removeAll(name) > 0;
}

// Whether widget is root or lies below it, in its window or in a dialog of it.
bool liesBelow(const QWidget *widget, const QWidget *root)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget == root)
            return true;
    }
    return false;
}

// The shown control of root that a person would call name; a button before any other widget, and one of an open
// dialog before one of the page behind it.
QWidget *controlNamed(QWidget *root, const QString &name)
{
    if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog != root && liesBelow(dialog, root)) {
        if (QWidget *found = controlNamed(dialog, name))
            return found;
    }
    QWidget *found = nullptr;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || !widget->isEnabled())
            continue;
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (widget->accessibleName() != name && widget->objectName() != name && !(button && button->text() == name))
            continue;
        if (button)
            return button;
        if (!found)
            found = widget;
    }
    return found;
}

void press(QWidget *control)
{
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->click();
        return;
    }
    const QPointF centre = QRectF(control->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, centre, control->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(control, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, centre, control->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(control, &up);
}

// How long a click waits for its control to be shown.
constexpr int ClickWaitMs = 20000;

void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Answers every folder request of the page with one folder.
class FixedFolderPicker : public FolderPicker
{
public:
    explicit FixedFolderPicker(const QString &folder)
        : m_folder(folder)
    {
    }
    QString chooseFolder(QWidget *, const FolderPickerRequest &) override { return m_folder; }

private:
    QString m_folder;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    int waitMs = 500;
    QString waitText;
    if (!takeOption(args, QStringLiteral("--wait-ms"), &waitText))
        return usage(QStringLiteral("--wait-ms needs a number of milliseconds"));
    if (!waitText.isEmpty()) {
        bool ok = false;
        waitMs = waitText.toInt(&ok);
        if (!ok || waitMs < 0)
            return usage(QStringLiteral("--wait-ms needs a number of milliseconds"));
    }
    int steps = 0;
    QString stepText;
    if (!takeOption(args, QStringLiteral("--step"), &stepText))
        return usage(QStringLiteral("--step needs a number of pages"));
    if (!stepText.isEmpty()) {
        bool ok = false;
        steps = stepText.toInt(&ok);
        if (!ok || steps < 0)
            return usage(QStringLiteral("--step needs a number of pages"));
    }
    QSize windowSize;
    QString sizeText;
    if (!takeOption(args, QStringLiteral("--size"), &sizeText))
        return usage(QStringLiteral("--size needs WIDTHxHEIGHT"));
    if (!sizeText.isEmpty()) {
        const QStringList parts = sizeText.split(u'x');
        bool okWidth = false;
        bool okHeight = false;
        if (parts.size() == 2)
            windowSize = QSize(parts.at(0).toInt(&okWidth), parts.at(1).toInt(&okHeight));
        if (!okWidth || !okHeight || windowSize.isEmpty())
            return usage(QStringLiteral("--size needs WIDTHxHEIGHT"));
    }
    QString folder;
    if (!takeOption(args, QStringLiteral("--folder"), &folder))
        return usage(QStringLiteral("--folder needs a folder"));
    QString find;
    QString replace;
    if (!takeOption(args, QStringLiteral("--find"), &find) || !takeOption(args, QStringLiteral("--replace"), &replace))
        return usage(QStringLiteral("--find and --replace need a text"));
    QString tab;
    if (!takeOption(args, QStringLiteral("--tab"), &tab) || (!tab.isEmpty() && tab != QLatin1String("ghosts")))
        return usage(QStringLiteral("--tab takes ghosts"));
    QStringList clicks;
    for (QString name; args.contains(QStringLiteral("--click"));) {
        if (!takeOption(args, QStringLiteral("--click"), &name) || name.isEmpty())
            return usage(QStringLiteral("--click needs the name of a control"));
        clicks.append(name);
    }
    QString held;
    if (!takeOption(args, QStringLiteral("--hold"), &held))
        return usage(QStringLiteral("--hold needs a folder"));
    const bool rescan = takeFlag(args, QStringLiteral("--rescan"));
    const bool selectFirst = takeFlag(args, QStringLiteral("--select-first"));
    QList<QPair<QString, QString>> settings;
    for (QString assignment; args.contains(QStringLiteral("--set"));) {
        if (!takeOption(args, QStringLiteral("--set"), &assignment) || !assignment.contains(u'='))
            return usage(QStringLiteral("--set needs KEY=VALUE"));
        settings.append({assignment.section(u'=', 0, 0), assignment.section(u'=', 1)});
    }
    if (args.size() != 2)
        return usage({});
    const QString key = args.at(0);
    const QString file = args.at(1);

    // The screenshots' own settings: the tour stays away unless asked for.
    QTemporaryDir settingsDir;
    if (!settingsDir.isValid())
        return usage(QStringLiteral("could not create a temporary settings folder"));
    // The program ends through its own exit, past every destructor (a quit, a signal): the folder goes there too.
    ProcessExit::setExitFunction([folder = settingsDir.path()](int exitStatus) {
        QDir(folder).removeRecursively();
        ProcessExit::endNow(exitStatus);
    });
    SettingsStore store(settingsDir.filePath(QStringLiteral("settings.ini")));
    SettingsStore::setInstance(&store);
    store.setBool(QStringLiteral("onboarding.completed"), true);
    for (const auto &[settingKey, value] : settings)
        store.setString(settingKey, value);

    FixedFolderPicker picker(folder);
    if (!folder.isEmpty())
        FolderPicker::setInstance(&picker);

    int status = 0;
    {
        QuillmereApp quillmere(app);
        MainWindow *window = quillmere.mainWindow();
        // Another area's run over the held folder, in flight until the shot is taken.
        FileRun holder;
        const auto letGo = std::make_shared<QSemaphore>();
        const auto letGoOnExit = qScopeGuard([letGo] { letGo->release(); });
        if (!held.isEmpty()) {
            holder.start(0, QStringLiteral("Organizing files"), 1,
                         [letGo](RunControl &) -> FileRun::Finish {
                             letGo->acquire();
                             return {};
                         },
                         {held});
        }
        const std::optional<ContentView::Sheet> sheet = sheetForKey(key);
        const bool about = key == QLatin1String("about");
        const bool waiting = key == QLatin1String("waiting");
        const bool appManager = key == QLatin1String("appManager");
        if (appManager && !tab.isEmpty()) {
            AppService::shared().setOpenOnGhostsTab(true);
            AppService::shared().scanGhosts();
        }
        if (!sheet && !about && !waiting && !window->selectPageByKey(key))
            return usage(QStringLiteral("unknown page \"%1\"").arg(key));
        if (windowSize.isValid())
            window->resize(windowSize);
        window->show();

        QWidget *target = window;
        PageCommands *page = nullptr;
        WaitingForFinishView waitingView;
        if (!sheet && !about && !waiting) {
            QWidget *pageView = window->contentView()->mainContent()->pageView();
            page = dynamic_cast<PageCommands *>(pageView);
            if (page && !folder.isEmpty())
                page->chooseFolder();
            auto *rename = qobject_cast<BulkRenameView *>(pageView);
            if (rename && (!find.isEmpty() || !replace.isEmpty())) {
                RenameRule first = rename->model()->rules().constFirst();
                first.find = find;
                first.replace = replace;
                rename->model()->setRule(first);
            }
            if (page && rescan)
                page->rescan();
            if (page && selectFirst && !appManager)
                page->selectFirst();
        }
        if (sheet) {
            ContentView *content = window->contentView();
            content->openSheet(*sheet);
            target = content->sheet(*sheet);
            for (int i = 0; i < steps; ++i) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(target, &press);
            }
        } else if (about) {
            quillmere.showAbout();
            target = quillmere.aboutWindow();
        } else if (waiting) {
            waitingView.showProgress({QStringLiteral("Organizing files \u00b7 120 of 300")});
            waitingView.show();
            target = &waitingView;
        }

        // The App Manager's rows come from scans: wait for them, then let the page settle.
        const auto scansRunning = [&] {
            return appManager && (AppService::shared().isLoading() || AppService::shared().isScanningGhosts());
        };
        QElapsedTimer waited;
        waited.start();
        while (appManager && waited.elapsed() < waitMs + 20000 && (scansRunning() || waited.elapsed() < 300))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (page && selectFirst && appManager)
            page->selectFirst();
        bool scanned = rescan;
        for (const QString &name : std::as_const(clicks)) {
            processEventsFor(waitMs);
            QWidget *control = controlNamed(target, name);
            // A page's results come from its scan, which the program's start runs from the Dashboard: a control not
            // shown yet makes the page run it, once, and is waited for while it runs.
            if (!control && page && !scanned) {
                page->rescan();
                scanned = true;
            }
            QElapsedTimer shown;
            shown.start();
            while (!control && shown.elapsed() < ClickWaitMs) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                control = controlNamed(target, name);
            }
            if (!control) {
                QTextStream(stderr) << "quillmere-screenshot: no control named \"" << name << "\" is shown\n";
                return 1;
            }
            press(control);
        }
        QTimer::singleShot(waitMs, &app, [&] {
            // An earlier shot at the path stays whole unless the new one is written whole.
            const QPixmap shot = target->grab();
            QByteArray png;
            QBuffer buffer(&png);
            QString error;
            if (shot.isNull() || !buffer.open(QIODevice::WriteOnly) || !shot.save(&buffer, "PNG")) {
                QTextStream(stderr) << "quillmere-screenshot: could not draw " << file << '\n';
                status = 1;
            } else if (!FileReplacer::replace(file, png, &error, FileReplacer::Sync::Checked,
                                              FileReplacer::NewFile::Document)) {
                QTextStream(stderr) << "quillmere-screenshot: " << error << '\n';
                status = 1;
            }
            // A quit waits for the runs in flight.
            letGo->release();
            app.quit();
        });
        app.exec();
    }
    FolderPicker::setInstance(nullptr);
    SettingsStore::setInstance(nullptr);
    return status;
}
