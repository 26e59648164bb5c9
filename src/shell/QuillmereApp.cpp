#include "QuillmereApp.h"

#include "foundation/Alert.h"
#include "foundation/CrashLeftovers.h"
#include "foundation/DefaultSettings.h"
#include "foundation/FDAService.h"
#include "foundation/HistoryService.h"
#include "platform/KnownFolders.h"
#include "platform/OpenFileLimit.h"
#include "platform/ProcessExit.h"
#include "platform/ProcessRunner.h"
#include "platform/QtProjectSettings.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "shell/AboutView.h"
#include "shell/BuildVersion.h"
#include "shell/ContextMenuKeys.h"
#include "shell/FinishingNote.h"
#include "shell/MainWindow.h"
#include "shell/PopupFocusFilter.h"
#include "shell/QuillmereAppDelegate.h"
#include "shell/QuillmereStyle.h"
#include "shell/TesselIcon.h"
#include "shell/WaitingForFinishView.h"

#include <QApplication>
#include <QEventLoop>
#include <QPalette>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <utility>

namespace {

void applyDarkPalette(QApplication &app)
{
    app.setStyle(new QuillmereStyle);
    QPalette palette;
    const QColor background(0x0d, 0x11, 0x17);
    const QColor card(0x16, 0x1b, 0x22);
    const QColor text(0xe6, 0xed, 0xf3);
    const QColor muted(0x8b, 0x94, 0x9e);
    const QColor accent(0x58, 0xa6, 0xff);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, card);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, card);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, card);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, background);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    app.setPalette(palette);
}

constexpr char PreparedProperty[] = "quillmerePrepared";

// A copy that ends within this long (a relaunch) needs no window of its own.
constexpr int WaitingWindowDelayMs = 1000;

// While another copy holds the lock, runs the event loop until that copy's window came forward (false), the
// user stopped waiting (false) or the copy ended and this process holds the lock (true). After a moment the
// window says what it waits for, and stays until the main window replaces it.
bool waitForTheRunningCopy(SingleInstance &instance, WaitingForFinishView &view)
{
    QEventLoop loop;
    bool claimed = false;
    const auto showWhatIsKnown = [&instance, &view] {
        // A copy that is closing needs no word beyond the heading's.
        if (instance.holder() == SingleInstance::Holder::NotAnswering)
            view.showNotAnswering();
        else
            view.showProgress(instance.holderProgress());
    };
    QObject::connect(&instance, &SingleInstance::waitChanged, &view, showWhatIsKnown);
    QObject::connect(&instance, &SingleInstance::claimed, &loop, [&claimed, &loop] {
        claimed = true;
        loop.quit();
    });
    QObject::connect(&instance, &SingleInstance::handedOver, &loop, &QEventLoop::quit);
    QObject::connect(&view, &WaitingForFinishView::stopRequested, &loop, [&instance, &loop] {
        instance.stopWaiting();
        loop.quit();
    });
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, &view, [&view, showWhatIsKnown] {
        showWhatIsKnown();
        view.show();
        view.raise();
        view.activateWindow();
    });
    showing.start(WaitingWindowDelayMs);
    loop.exec();
    return claimed;
}

// Calls then once the window has drawn its first frame: the expose draws it, and a call queued from there runs
// after it. A window that is never exposed (started minimized) calls it after a while all the same.
class AfterFirstFrame : public QObject
{
public:
    static constexpr int LatestMs = 3000;

    AfterFirstFrame(QWindow *window, std::function<void()> then)
        : QObject(window)
        , m_then(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(LatestMs, this, &AfterFirstFrame::fire);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            QMetaObject::invokeMethod(this, &AfterFirstFrame::fire, Qt::QueuedConnection);
        return false;
    }

private:
    void fire()
    {
        if (const std::function<void()> then = std::exchange(m_then, {}))
            then();
        deleteLater();
    }

    std::function<void()> m_then;
};

} // namespace

void QuillmereApp::prepare(QApplication &app)
{
    // The start prepares the application before it knows whether it waits for another copy, and again with the
    // program: the look is set once.
    if (app.property(PreparedProperty).toBool())
        return;
    app.setProperty(PreparedProperty, true);
    app.setApplicationName(QStringLiteral("Quillmere"));
    app.setOrganizationName(QStringLiteral("Quillmere"));
    app.setApplicationVersion(BuildVersion::version());
    app.setDesktopFileName(QString::fromLatin1(DesktopFileName));
    app.setWindowIcon(TesselIcon::icon());
    applyDarkPalette(app);
    PopupFocusFilter::install();
    ContextMenuKeys::install();
}

QuillmereApp::QuillmereApp(QApplication &app)
{
    prepare(app);
    m_delegate = new QuillmereAppDelegate(this);
    m_delegate->applicationWillFinishLaunching();
    DefaultSettings::registerDefaults(SettingsStore::instance());
    // A relaunch after a Full Disk Access grant ends this run like any other quit request. The service
    // outlives this object, so it must not call into a deleted delegate.
    FDAService::shared().setQuitHandler([delegate = QPointer(m_delegate)] {
        if (delegate)
            delegate->requestTermination();
    });
    m_mainWindow = std::make_unique<MainWindow>();
    m_delegate->setMainWindow(m_mainWindow.get());
    connect(m_mainWindow.get(), &MainWindow::terminationRequested, m_delegate,
            &QuillmereAppDelegate::requestTermination);
    connect(m_mainWindow.get(), &MainWindow::aboutRequested, this, &QuillmereApp::showAbout);
}

QuillmereApp::~QuillmereApp()
{
    delete m_about;
}

void QuillmereApp::showAbout()
{
    if (!m_about) {
        // A dialog of the main window: it opens centred over it, and screen readers announce it as one.
        m_about = new AboutView(m_mainWindow.get());
        m_about->setAttribute(Qt::WA_DeleteOnClose);
        Alert::giveBackWhenClosed(m_about, m_mainWindow.get());
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void QuillmereApp::bringForward()
{
    MainWindow *window = m_mainWindow.get();
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

int QuillmereApp::exec(int argc, char **argv)
{
    ProcessRunner::restoreChildSignal();
    // A file size limit makes a write fail, said and survived like a full disk, instead of ending the program.
    TerminationSignals::ignoreFileSizeLimitSignal();
    // Walks of deep trees side by side keep many folders open: take every descriptor the system allows.
    OpenFileLimit::raise();
    QApplication app(argc, argv);
    prepare(app);
    // Qt's file dialogs keep their state in a file every Qt program shares, and replace it unchecked: a full disk
    // would empty it. Ours keep it for the session only.
    QtProjectSettings::keepNowhere(KnownFolders::fromEnvironment().configHome() + QStringLiteral("/Quillmere"));
    // A second copy would write its own history over the first one's: it brings that one forward instead, or
    // waits for a copy that is ending.
    SingleInstance instance;
    std::unique_ptr<WaitingForFinishView> waiting;
    if (!instance.claim()) {
        waiting = std::make_unique<WaitingForFinishView>();
        if (!waitForTheRunningCopy(instance, *waiting)) {
            ProcessExit::exit(0);
            return 0;
        }
    }
    CrashLeftovers::removeInBackground();
    QuillmereApp quillmere(app);
    connect(&instance, &SingleInstance::activationRequested, &quillmere, &QuillmereApp::bringForward);
    // A start while this copy finishes its runs waits for it to end instead of being handed its window.
    connect(quillmere.delegate(), &QuillmereAppDelegate::finishingChanged, &instance, &SingleInstance::setFinishing);
    instance.setFinishingProgress(&FinishingNote::runLines);
    connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopListening);
    MainWindow *window = quillmere.mainWindow();
    window->show();
    // The history is read off the GUI thread once the window is on the screen: however long it is, the window and
    // every page are there first.
    new AfterFirstFrame(window->windowHandle(), [] { HistoryService::shared().startLoading(); });
    // It deletes itself once the main window is up.
    if (waiting)
        waiting.release()->dismiss();
    // The event loop ends only when Qt is told to quit (a session that ends): the program's own end still writes
    // what is pending. Returning into the C library's exit() would not.
    const int status = app.exec();
    ProcessExit::exit(status);
    return status;
}

AboutView *QuillmereApp::aboutWindow() const
{
    return m_about;
}

#include "moc_QuillmereApp.cpp"
