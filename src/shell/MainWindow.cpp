#include "MainWindow.h"

#include "foundation/Alert.h"
#include "foundation/HistoryService.h"
#include "foundation/PageCommands.h"
#include "platform/SettingsStore.h"
#include "shell/AppCommands.h"
#include "shell/FinishingNote.h"
#include "shell/MainContentView.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <utility>

namespace {
constexpr QSize DefaultSize(1280, 800);
constexpr QSize MinimumContentSize(1100, 700);
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_content(new ContentView(this))
{
    setWindowTitle(QStringLiteral("Quillmere"));
    setObjectName(QStringLiteral("mainWindow"));
    // The content, not the window, keeps its least size: the menu bar above it takes its own height, and
    // the window's minimum follows from both.
    m_content->setMinimumSize(MinimumContentSize);
    resize(DefaultSize);
    setCentralWidget(m_content);

    AppCommands::Handlers handlers;
    handlers.openAbout = [this] { Q_EMIT aboutRequested(); };
    handlers.quit = [this] { Q_EMIT terminationRequested(); };
    handlers.rescanCurrentPage = [this] { return rescanCurrentPage(); };
    m_commands = new AppCommands(this, std::move(handlers));
    m_finishingNote = new FinishingNote(this);
    connect(&SettingsStore::instance(), &SettingsStore::writeFailed, this, &MainWindow::showUnsavedSettings);
    connect(&HistoryService::shared(), &HistoryService::saveFailed, this, &MainWindow::showUnsavedHistory);
    connect(&HistoryService::shared(), &HistoryService::leftBehindUnread, this, &MainWindow::showUnreadHistory);
}

bool MainWindow::selectPageByKey(const QString &key)
{
    const auto item = SidebarCatalogue::itemFromKey(key);
    if (!item)
        return false;
    selectPage(*item);
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // No dock to bring the window back from: closing it is quitting, which ends the process. The window stays
    // meanwhile: a run in flight ends its item first, and what cannot be written is said over it.
    event->ignore();
    Q_EMIT terminationRequested();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (std::exchange(m_appeared, true))
        return;
    // One window at a time over this one at the start: what could not be read first, then the tour.
    const SettingsStore &store = SettingsStore::instance();
    m_unreadableToSay = store.isUnreadable() || !store.unreadFallbacks().isEmpty() || !store.unreadValues().isEmpty();
    if (!m_unreadableToSay)
        m_content->showOnboardingIfNeeded();
    if (isActiveWindow())
        startSaying();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_appeared && m_holdingAlerts)
        startSaying();
}

void MainWindow::startSaying()
{
    // Said once the desktop has placed and activated the window: a message centred on a window that is moved
    // afterwards sits off its centre. What could not be read goes first, before anything said meanwhile.
    if (m_unreadableToSay) {
        QTimer::singleShot(0, this, &MainWindow::sayStartMessage);
        return;
    }
    m_holdingAlerts = false;
    openNextAlert();
}

void MainWindow::sayStartMessage()
{
    if (!m_holdingAlerts || !std::exchange(m_unreadableToSay, false))
        return;
    m_holdingAlerts = false;
    m_tourAfterAlerts = true;
    showUnreadableSettings();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_finishingNote->place();
}

void MainWindow::showUnsavedSettings(const QString &reason)
{
    const SettingsStore &store = SettingsStore::instance();
    const FailureCauses::Cause cause = FailureCauses::causeOf(store.failureError(), QFileInfo(store.fileName()).path());
    showUnsaved(QStringLiteral("unsavedSettingsMessage"), QStringLiteral("Settings Not Saved"),
                QStringLiteral("Your settings couldn't be saved."),
                reason + QStringLiteral("\n\n") + remedySentence(cause)
                    + (store.isWaitingForLock()
                           ? QStringLiteral("Your changes apply now, and are saved as soon as the other copy is done.")
                           : FailureCauses::canRetry(cause)
                           ? QStringLiteral("Your changes apply until Quillmere quits, and are saved with the next "
                                            "change that can be written.")
                           : QStringLiteral("Your changes apply until Quillmere quits, and are lost then.")));
}

void MainWindow::showUnreadableSettings()
{
    const SettingsStore &store = SettingsStore::instance();
    QStringList parts;
    if (store.isUnreadable())
        parts.append(store.failure()
                     + QStringLiteral("\n\nQuillmere uses its default settings and leaves that file as it is. Changes "
                                      "you make apply until Quillmere quits, and are saved once the file can be "
                                      "read."));
    if (const QStringList fallbacks = store.unreadFallbacks(); !fallbacks.isEmpty())
        parts.append(fallbacks.join(u'\n')
                     + (fallbacks.size() == 1
                            ? QStringLiteral("\n\nQuillmere leaves that file as it is and goes on without the "
                                             "settings it holds.")
                            : QStringLiteral("\n\nQuillmere leaves those files as they are and goes on without the "
                                             "settings they hold.")));
    if (const QStringList values = store.unreadValues(); !values.isEmpty())
        parts.append(values.join(u'\n')
                     + (values.size() == 1 ? QStringLiteral("\n\nQuillmere goes on as if that setting were not set "
                                                            "and leaves its line as it is.")
                                           : QStringLiteral("\n\nQuillmere goes on as if those settings were not "
                                                            "set and leaves their lines as they are.")));
    showUnsaved(QStringLiteral("unreadableSettingsMessage"), QStringLiteral("Settings Not Read"),
                QStringLiteral("Your settings couldn't be read."), parts.join(QStringLiteral("\n\n")), true);
}

void MainWindow::showUnsavedHistory(const QString &reason, FailureCauses::Cause cause, bool keptBeside)
{
    // A promise only while it holds: entries kept in memory alone go with the process.
    // Where nothing done while Quillmere runs lets the history be written, no save is promised before it ends.
    const QString fate = keptBeside
        ? QStringLiteral("What Quillmere did is kept beside the history and added to it as soon as the history can "
                         "be written.")
        : !FailureCauses::canRetry(cause)
        ? QStringLiteral("What Quillmere did is kept only while Quillmere runs, and is lost when it ends.")
        : QStringLiteral("What Quillmere did is kept only while Quillmere runs, and saved as soon as the history "
                         "can be written. If Quillmere is ended before then (by a logout, a shutdown or a signal), "
                         "it is lost.");
    showUnsaved(QStringLiteral("unsavedHistoryMessage"), QStringLiteral("Activity History Not Saved"),
                QStringLiteral("Your activity history couldn't be saved."),
                reason + QStringLiteral("\n\n") + remedySentence(cause) + fate);
}

QString MainWindow::remedySentence(FailureCauses::Cause cause)
{
    const QString remedy = FailureCauses::remedy(cause);
    return remedy.isEmpty() ? QString() : remedy + QStringLiteral(". ");
}

void MainWindow::showUnreadHistory(const QString &reason)
{
    showUnsaved(QStringLiteral("unreadHistoryMessage"), QStringLiteral("Activity History Not Read Whole"),
                QStringLiteral("Not all of your activity history could be read."), reason);
}

void MainWindow::showUnsaved(const QString &name, const QString &title, const QString &text, const QString &detail,
                             bool first)
{
    const Waiting waiting{name, title, text, detail};
    if (first)
        m_waiting.prepend(waiting);
    else
        m_waiting.append(waiting);
    openNextAlert();
}

void MainWindow::openNextAlert()
{
    if (m_holdingAlerts || m_shownAlert)
        return;
    if (m_waiting.isEmpty()) {
        if (std::exchange(m_tourAfterAlerts, false))
            m_content->showOnboardingIfNeeded();
        return;
    }
    const Waiting next = m_waiting.takeFirst();
    auto *message = new QMessageBox(QMessageBox::Warning, next.title, next.text, QMessageBox::Ok, this);
    message->setObjectName(next.name);
    // Plain text: a path may look like markup.
    message->setTextFormat(Qt::PlainText);
    Alert::setPlainInformativeText(message, next.detail);
    message->setAttribute(Qt::WA_DeleteOnClose);
    m_shownAlert = message;
    // Once it has gone and the window under it is active again.
    connect(message, &QDialog::finished, this, [this] {
        m_shownAlert = nullptr;
        QTimer::singleShot(0, this, &MainWindow::openNextAlert);
    });
    Alert::open(message);
}

bool MainWindow::rescanCurrentPage()
{
    auto *page = dynamic_cast<PageCommands *>(m_content->mainContent()->pageView());
    if (!page)
        return false;
    page->rescan();
    return true;
}

#include "moc_MainWindow.cpp"
