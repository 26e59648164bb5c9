#include "MainWindow.h"

#include "shell/AppCommands.h"
#include "shell/FinishingNote.h"
#include "shell/MainContentView.h"
#include "foundation/Alert.h"
#include "foundation/HistoryService.h"
#include "foundation/PageCommands.h"
#include "platform/SettingsStore.h"

#include <QCloseEvent>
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
    m_unreadableToSay = SettingsStore::instance().isUnreadable();
    if (!m_unreadableToSay)
        m_content->showOnboardingIfNeeded();
    else if (isActiveWindow())
        QTimer::singleShot(0, this, &MainWindow::sayStartMessage);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Said once the desktop has placed and activated the window: a message centred on a window that is moved
    // afterwards sits off its centre.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_unreadableToSay)
        QTimer::singleShot(0, this, &MainWindow::sayStartMessage);
}

void MainWindow::sayStartMessage()
{
    if (!std::exchange(m_unreadableToSay, false))
        return;
    QMessageBox *message = showUnreadableSettings(SettingsStore::instance().failure());
    connect(message, &QDialog::finished, m_content, &ContentView::showOnboardingIfNeeded);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_finishingNote->place();
}

void MainWindow::showUnsavedSettings(const QString &reason)
{
    showUnsaved(QStringLiteral("unsavedSettingsMessage"), QStringLiteral("Settings Not Saved"),
                QStringLiteral("Your settings couldn't be saved."),
                reason
                    + QStringLiteral("\n\nYour changes apply until Quillmere quits, and are saved with the next change "
                                     "that can be written."));
}

QMessageBox *MainWindow::showUnreadableSettings(const QString &reason)
{
    return showUnsaved(
        QStringLiteral("unreadableSettingsMessage"), QStringLiteral("Settings Not Read"),
        QStringLiteral("Your settings couldn't be read."),
        reason
            + QStringLiteral("\n\nQuillmere uses its default settings and leaves that file as it is. Changes "
                             "you make apply until Quillmere quits, and are saved once the file can be "
                             "read."));
}

void MainWindow::showUnsavedHistory(const QString &reason)
{
    showUnsaved(QStringLiteral("unsavedHistoryMessage"), QStringLiteral("Activity History Not Saved"),
                QStringLiteral("Your activity history couldn't be saved."),
                reason
                    + QStringLiteral("\n\nWhat Quillmere did is kept and saved as soon as the history can be "
                                     "written."));
}

QMessageBox *MainWindow::showUnsaved(const QString &name, const QString &title, const QString &text,
                                     const QString &detail)
{
    auto *message = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    message->setObjectName(name);
    // Plain text: a path may look like markup.
    message->setTextFormat(Qt::PlainText);
    Alert::setPlainInformativeText(message, detail);
    message->setAttribute(Qt::WA_DeleteOnClose);
    Alert::open(message);
    return message;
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
