/*
 * Lays out the sidebar beside the page area and keeps the selected page in step between them,
 * whether the change comes from the sidebar, the page area or a navigate notification. Sheets are
 * created when asked for and tracked in QPointer slots indexed by the Sheet enum. A slot is
 * cleared when its dialog finishes, and sheetShownChanged reports each open and close.
 * Program-wide notifications become sheets, mail messages or page changes. The first-run tour
 * waits behind any visible modal dialog; finishing it records completion and can relaunch the
 * program.
 */
#include "ContentView.h"

#include "duplicates/DuplicateService.h"
#include "foundation/Alert.h"
#include "foundation/FDAService.h"
#include "foundation/HistoryService.h"
#include "foundation/HomeDisk.h"
#include "foundation/Theme.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsStore.h"
#include "shell/FeedbackMail.h"
#include "shell/HistoryView.h"
#include "shell/MainContentView.h"
#include "shell/OnboardingView.h"
#include "shell/SettingsView.h"
#include "shell/ShortcutsView.h"
#include "shell/SidebarView.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QTimer>

namespace {

constexpr int OnboardingDelayMs = 300;
// Settings key whose true value marks the tour as finished. showOnboardingIfNeeded reads it and
// finishOnboarding writes it.
const QString OnboardingCompletedKey = QStringLiteral("onboarding.completed");

} // namespace

ContentView::ContentView(QWidget *parent)
    : QWidget(parent)
    , m_sidebar(new SidebarView(HomeDisk::usage(), this))
    , m_mainContent(new MainContentView(this))
    , m_fda(&FDAService::shared())
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::background());
    setPalette(palette);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    layout->addWidget(m_mainContent, 1);

    // The first page is shown directly. setSelectedItem would return early here, because the item
    // equals the current selection.
    m_mainContent->showPage(m_selectedItem);
    connect(m_mainContent, &MainContentView::navigateRequested, this, &ContentView::setSelectedItem);
    connect(m_sidebar, &SidebarView::itemSelected, this, &ContentView::setSelectedItem);
    DuplicateService &duplicates = DuplicateService::shared();
    // The sidebar gets the current count before the connection is made, so it is right even if the
    // count never changes again.
    m_sidebar->setDuplicateCopyCount(duplicates.duplicateCopyCount());
    connect(&duplicates, &DuplicateService::duplicateCopyCountChanged, m_sidebar, &SidebarView::setDuplicateCopyCount);
    connect(m_sidebar, &SidebarView::openSettingsRequested, this, [this] { openSheet(Sheet::Settings); });
    connect(m_sidebar, &SidebarView::openShortcutsRequested, this, [this] { openSheet(Sheet::Shortcuts); });
    connect(m_sidebar, &SidebarView::openHistoryRequested, this, [this] { openSheet(Sheet::History); });
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this, &ContentView::handleNotification);
}

void ContentView::setSelectedItem(SidebarItem item)
{
    // A repeated selection is ignored: no page switch and no selectedItemChanged.
    if (item == m_selectedItem)
        return;
    m_selectedItem = item;
    m_sidebar->setSelectedItem(item);
    m_mainContent->showPage(item);
    Q_EMIT selectedItemChanged(item);
}

bool ContentView::isSheetShown(Sheet sheet) const
{
    // The slot reads null once the dialog is destroyed, and also once the finished handler in
    // openSheet has cleared it.
    return !m_sheets[int(sheet)].isNull();
}

QDialog *ContentView::sheet(Sheet sheet) const
{
    return m_sheets[int(sheet)];
}

void ContentView::openSheet(Sheet sheet)
{
    // Asking for a sheet that is already up changes nothing.
    if (isSheetShown(sheet))
        return;
    QDialog *dialog = createSheet(sheet);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    m_sheets[int(sheet)] = dialog;
    // Clearing the slot on finish lets the same sheet be opened again later.
    connect(dialog, &QDialog::finished, this, [this, sheet] {
        m_sheets[int(sheet)] = nullptr;
        Q_EMIT sheetShownChanged(sheet, false);
    });
    Alert::giveBackWhenClosed(dialog, window());
    dialog->open();
    // The window on top takes the keyboard, whatever the desktop does with a new window.
    dialog->activateWindow();
    Q_EMIT sheetShownChanged(sheet, true);
}

void ContentView::handleNavigate(const QVariant &object)
{
    // Anything that is not a string is ignored, including an empty QVariant.
    if (!object.isValid() || object.typeId() != QMetaType::QString)
        return;
    // When the lookup yields no item, the selection stays as it is.
    const auto item = SidebarCatalogue::itemFromTitle(sidebarDisplayName(object.toString()));
    if (item)
        setSelectedItem(*item);
}

void ContentView::handleNotification(const QString &name, const QVariant &object)
{
    // Names not listed here are ignored. Only Navigate uses the notification's object.
    if (name == NotificationNames::OpenHistory)
        openSheet(Sheet::History);
    else if (name == NotificationNames::OpenSettings)
        openSheet(Sheet::Settings);
    else if (name == NotificationNames::OpenOnboarding)
        openSheet(Sheet::Onboarding);
    else if (name == NotificationNames::OpenShortcuts)
        openSheet(Sheet::Shortcuts);
    else if (name == NotificationNames::ReportBug)
        reportBug();
    else if (name == NotificationNames::RequestFeature)
        requestFeature();
    else if (name == NotificationNames::Navigate)
        handleNavigate(object);
}

void ContentView::reportBug()
{
    FeedbackMail::reportBug();
}

void ContentView::requestFeature()
{
    FeedbackMail::requestFeature();
}

void ContentView::showOnboardingIfNeeded()
{
    if (SettingsStore::instance().boolValue(OnboardingCompletedKey))
        return;
    // The timer has this view as context, so it is dropped if the view is destroyed first.
    QTimer::singleShot(OnboardingDelayMs, this, &ContentView::openOnboardingWhenClear);
}

void ContentView::openOnboardingWhenClear()
{
    // One modal window at a time: two would leave the keyboard to whichever the desktop activates last, and the
    // tour would cover a message nobody answered.
    if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()); modal && modal->isVisible()) {
        // Once that dialog finishes, the whole check runs again, including the completed flag,
        // which may have been set meanwhile. Another visible modal dialog queues a further wait.
        connect(modal, &QDialog::finished, this, &ContentView::showOnboardingIfNeeded, Qt::SingleShotConnection);
        return;
    }
    openSheet(Sheet::Onboarding);
}

QDialog *ContentView::createSheet(Sheet sheet)
{
    switch (sheet) {
    case Sheet::Settings:
        return new SettingsView(this);
    case Sheet::Shortcuts:
        return new ShortcutsView(this);
    case Sheet::History:
        return new HistoryView(HistoryService::shared(), this);
    case Sheet::Onboarding:
        // The tour is given finishOnboarding as its finish action and the current access service.
        // A test's setPermissionService must therefore come before the tour opens.
        return new OnboardingView([this] { finishOnboarding(); }, *m_fda, 5, 3, this);
    }
    return nullptr;
}

void ContentView::finishOnboarding()
{
    SettingsStore::instance().setBool(OnboardingCompletedKey, true);
    // accept() finishes the dialog, and openSheet's handler then clears the slot and emits
    // sheetShownChanged with false.
    if (QDialog *tour = sheet(Sheet::Onboarding))
        tour->accept();
    if (m_fda->grantedAfterPrompt()) {
        FDAService *fda = m_fda;
        // The timer's context is the service, not this view, so the relaunch still fires if the
        // view is destroyed within the 400 ms.
        QTimer::singleShot(RelaunchDelayMs, fda, [fda] { fda->relaunchApp(); });
    }
}

#include "moc_ContentView.cpp"
