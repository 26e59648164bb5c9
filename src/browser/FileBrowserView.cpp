/*
 * Assembles the File Browser page. It owns a FileBrowserModel and a FileListModel over it, and
 * lays out the bookmarks sidebar, a main column (toolbar, path error banner, filter bar, a stack
 * holding the list and grid views, and the status bar) and the preview panel. It also adds
 * window-wide shortcuts. The child widgets read and change the model themselves. The page reacts
 * to viewFlagsChanged, promptsChanged, alertChanged and listingFinished by showing or hiding
 * panels, opening the New Folder, Rename and error dialogs, and moving focus into a folder opened
 * from the keyboard. The first non-spontaneous show starts loading. Dialogs and menus are created
 * when needed, one of each at a time, and deleted once closed.
 */
#include "FileBrowserView.h"

#include "browser/BookmarksSidebar.h"
#include "browser/BrowserStatusBar.h"
#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserToolbar.h"
#include "browser/FileGridView.h"
#include "browser/FileListModel.h"
#include "browser/FileListView.h"
#include "browser/FilterBar.h"
#include "browser/NamePrompt.h"
#include "browser/PathEditorBox.h"
#include "browser/PathErrorBanner.h"
#include "browser/PreviewPanel.h"
#include "foundation/Alert.h"
#include "foundation/ClipboardText.h"
#include "foundation/FileSystemService.h"
#include "foundation/PageFocus.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

// m_listModel is built over m_model, so m_model must already exist when its initializer runs.
FileBrowserView::FileBrowserView(QWidget *parent)
    : QWidget(parent)
    , m_model(new FileBrowserModel(this))
    , m_listModel(new FileListModel(m_model, this))
{
    setObjectName(QStringLiteral("fileBrowserView"));
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    // Built in Tab order, which is not the order on screen: the toolbar first, then the listing,
    // then the favourites and the preview beside it.
    QWidget *main = buildMainColumn();
    // The sidebar is built after the main column, for Tab order, but is added to the layout first,
    // so it appears leftmost.
    m_sidebar = new BookmarksSidebar(m_model, this);
    m_sidebarLine = BrowserWidgets::verticalLine(Theme::border(), this);
    columns->addWidget(m_sidebar);
    columns->addWidget(m_sidebarLine);
    columns->addWidget(main, 1);
    m_previewLine = BrowserWidgets::verticalLine(Theme::border(), this);
    m_preview = new PreviewPanel(m_model, this);
    columns->addWidget(m_previewLine);
    columns->addWidget(m_preview);

    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_F),
                [this] { m_filterBar->field()->setFocus(Qt::ShortcutFocusReason); });
    // Writes the negation of the current flag. syncPanels then follows through viewFlagsChanged.
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), [this] { m_model->setShowPreview(!m_model->showPreview()); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { m_model->togglePathEditing(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [this] { m_model->showNewFolderPrompt(); });
    // The event filter installed below keeps this shortcut from firing while either text field has
    // the focus.
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backspace), [this] { m_model->trashSelected(); });
    // The desktop's own keys for the toolbar's Back, Forward and Up.
    addShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { m_model->goBack(); });
    addShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { m_model->goForward(); });
    addShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), [this] { m_model->goUp(); });

    // QLineEdit claims most editing keys before shortcuts see them, but not Ctrl+Backspace.
    m_filterBar->field()->installEventFilter(this);
    m_toolbar->pathEditor()->field()->installEventFilter(this);

    connect(m_model, &FileBrowserModel::viewFlagsChanged, this, &FileBrowserView::syncPanels);
    connect(m_model, &FileBrowserModel::promptsChanged, this, &FileBrowserView::syncPrompts);
    connect(m_model, &FileBrowserModel::alertChanged, this, &FileBrowserView::syncAlert);
    connect(m_model, &FileBrowserModel::listingFinished, this, &FileBrowserView::finishKeyboardOpen);
    // Panels start out matching the model. Prompts and alerts are opened only when their signals
    // arrive.
    syncPanels();
}

FileBrowserView::~FileBrowserView() = default;

QWidget *FileBrowserView::buildMainColumn()
{
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("fileBrowserMain"));
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolbar = new FileBrowserToolbar(m_model, main);
    m_banner = new PathErrorBanner(m_model, main);
    m_filterBar = new FilterBar(m_model, main);
    column->addWidget(m_toolbar);
    column->addWidget(m_banner);
    column->addWidget(BrowserWidgets::horizontalLine(Theme::border(), main));
    column->addWidget(m_filterBar);
    column->addWidget(BrowserWidgets::horizontalLine(Theme::border(), main));

    m_listing = new QStackedWidget(main);
    m_listView = new FileListView(m_listModel, m_listing);
    m_gridView = new FileGridView(m_listModel, m_listing);
    m_listing->addWidget(m_listView);
    m_listing->addWidget(m_gridView);
    column->addWidget(m_listing, 1);
    // Both views share one FileListModel and the same menu and key handlers. Menus open at the
    // global point the view passes.
    for (FileItemView *view : {static_cast<FileItemView *>(m_listView), static_cast<FileItemView *>(m_gridView)}) {
        connect(view, &FileItemView::itemContextMenuRequested, this,
                [this](const FileItem &item, const QPoint &at) { popUp(itemContextMenu(item, this), at); });
        connect(view, &FileItemView::backgroundContextMenuRequested, this,
                [this](const QPoint &at) { popUp(backgroundMenu(this), at); });
        // Remembers the folder the keyboard opened. finishKeyboardOpen acts on it once that
        // folder's listing has come whole.
        connect(view, &FileItemView::folderOpenedFromKeys, this,
                [this](const QString &path) { m_openedFromKeys = path; });
    }

    m_statusBar = new BrowserStatusBar(m_model, main);
    column->addWidget(m_statusBar);
    return main;
}

// The shortcut is parented to the view, so it goes with the page. The action is moved into the
// connected lambda.
void FileBrowserView::addShortcut(const QKeySequence &keys, std::function<void()> action)
{
    // Window-wide while the page is shown; a text field with the focus keeps the keys it edits with
    // (Ctrl+Backspace deletes a word there and trashes nothing).
    auto *shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { action(); });
}

// Accepting ShortcutOverride for Ctrl+Backspace, or the platform's delete-start-of-word keys, in a
// watched field lets the field treat the key as an edit instead of the window shortcut. Every
// other event passes on unchanged.
bool FileBrowserView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::DeleteStartOfWord)
            || (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FileBrowserView::finishKeyboardOpen()
{
    // The record is cleared whatever happens, so a later listing such as a refresh never acts on
    // it. If another folder was reached before this listing finished, nothing happens.
    const QString opened = std::exchange(m_openedFromKeys, QString());
    if (opened.isEmpty() || opened != m_model->currentPath())
        return;
    // The keys go on in the folder opened, from its top, and the folder is said with what it holds.
    currentView()->setFocus(Qt::OtherFocusReason);
    m_statusBar->announceListing();
}

void FileBrowserView::rescan()
{
    m_model->refresh();
}

// Busy while rows are still coming or a large listing's order is being made on a worker.
bool FileBrowserView::isBusy() const
{
    return m_model->isListing() || m_model->isOrdering();
}

// Does nothing when no row is shown. Otherwise selects display row 0 (sorted and filtered) the way
// a plain click does, which also makes it the anchor.
void FileBrowserView::selectFirst()
{
    if (m_model->rowCount() == 0)
        return;
    m_model->handleClick(m_model->itemAt(0), Qt::NoModifier);
    // The keys go on from that row.
    FileItemView *view = currentView();
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(view->model()->index(0, 0));
}

// Grid mode gives the grid view; any other mode gives the list view.
FileItemView *FileBrowserView::currentView() const
{
    if (m_model->viewMode() == FileBrowserModel::ViewMode::Grid)
        return m_gridView;
    return m_listView;
}

// m_appeared makes onAppearLoad run at most once for each view object. Spontaneous shows, sent by
// the window system, do not count.
void FileBrowserView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Built afresh whenever the page is selected, so this runs each time it comes on screen.
    if (!m_appeared && !event->spontaneous()) {
        m_appeared = true;
        m_model->onAppearLoad();
    }
}

void FileBrowserView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::background());
}

// Each side panel and its divider line are shown or hidden together, and the listing stack
// switches to the view for the current mode.
void FileBrowserView::syncPanels()
{
    const bool sidebar = m_model->showSidebar();
    m_sidebar->setVisible(sidebar);
    m_sidebarLine->setVisible(sidebar);
    const bool preview = m_model->showPreview();
    m_preview->setVisible(preview);
    m_previewLine->setVisible(preview);
    PageFocus::showStackPage(m_listing, currentView());
}

// The actions capture the item by value, so they act on the item as it was when the menu opened.
// Move to Trash is disabled if a batch is running when the menu is built. A folder's menu also
// gets Open in Terminal.
QMenu *FileBrowserView::itemContextMenu(const FileItem &item, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("itemContextMenu"));
    FileBrowserModel *model = m_model;
    menu->addAction(item.isDirectory ? QStringLiteral("Open") : QStringLiteral("Open with Default App"), model,
                    [model, item] { model->openItem(item); });
    menu->addAction(QStringLiteral("Reveal in ") + PlatformText::fileManagerName(), model,
                    [item] { FileBrowserModel::revealInFinder(item); });
    menu->addAction(QStringLiteral("Copy Path"), model, [item] { copyPath(item); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Rename\u2026"), model, [model, item] { model->beginRename(item); });
    QAction *trash = menu->addAction(QStringLiteral("Move to Trash"), model, [model, item] { model->trashItem(item); });
    trash->setEnabled(!model->isTrashing());
    if (item.isDirectory) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Open in Terminal"), model,
                        [item] { FileSystemService::shared().openInTerminal(item.path); });
    }
    return menu;
}

QMenu *FileBrowserView::backgroundMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("backgroundMenu"));
    menu->addAction(SymbolIcon::icon(QStringLiteral("folder.badge.plus"), Theme::textMuted()),
                    QStringLiteral("New Folder"), m_model, &FileBrowserModel::showNewFolderPrompt);
    return menu;
}

// Only one menu is open at a time: an open one is closed before the new one pops up.
// WA_DeleteOnClose deletes each menu once it closes.
void FileBrowserView::popUp(QMenu *menu, const QPoint &globalPos)
{
    if (m_shownMenu)
        m_shownMenu->close();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_shownMenu = menu;
    menu->popup(globalPos);
}

void FileBrowserView::copyPath(const FileItem &item)
{
    ClipboardText::copy(item.path);
}

// Runs on every promptsChanged. A dialog is created only when the model asks for one and none is
// open, so repeated signals never stack dialogs. A hidden page cancels the model's prompts
// instead.
void FileBrowserView::syncPrompts()
{
    // A page on its way out (another page was chosen) opens nothing.
    if (!isVisible()) {
        if (m_model->showNewFolder())
            m_model->cancelNewFolder();
        if (m_model->showRename())
            m_model->cancelRename();
        return;
    }
    if (m_model->showNewFolder() && !m_newFolderPrompt) {
        auto *prompt =
            new NamePrompt(QStringLiteral("New Folder"), QStringLiteral("Folder name"), QStringLiteral("Create"), this);
        prompt->setObjectName(QStringLiteral("newFolderPrompt"));
        // The field starts with the model's name. textChanged then keeps the model in step.
        prompt->field()->setText(m_model->newFolderName());
        // Any change counts, typed or not: input methods, paste tools and screen readers set the text directly.
        connect(prompt->field(), &QLineEdit::textChanged, m_model, &FileBrowserModel::setNewFolderName);
        // The name is set from the field once more before createFolder, so the folder is made with
        // the text the dialog held when accepted.
        connect(prompt, &QDialog::accepted, m_model, [model = m_model, prompt] {
            model->setNewFolderName(prompt->field()->text());
            model->createFolder();
        });
        // The model's cancel also empties the name.
        connect(prompt, &QDialog::rejected, m_model, &FileBrowserModel::cancelNewFolder);
        connect(prompt, &QDialog::finished, this, [this, prompt] {
            // Gone at once, so the next request opens a new prompt.
            m_newFolderPrompt = nullptr;
            prompt->deleteLater();
        });
        m_newFolderPrompt = prompt;
        Alert::giveBackWhenClosed(prompt, window());
        // Opened without blocking this call; the outcome arrives through accepted, rejected and
        // finished.
        prompt->open();
    }
    if (m_model->showRename() && !m_renamePrompt) {
        auto *prompt =
            new NamePrompt(QStringLiteral("Rename"), QStringLiteral("New name"), QStringLiteral("Rename"), this);
        prompt->setObjectName(QStringLiteral("renamePrompt"));
        // The whole current name is selected, so typing replaces it.
        prompt->field()->setText(m_model->renameTo());
        prompt->field()->selectAll();
        connect(prompt->field(), &QLineEdit::textChanged, m_model, &FileBrowserModel::setRenameTo);
        connect(prompt, &QDialog::accepted, m_model, [model = m_model, prompt] {
            model->setRenameTo(prompt->field()->text());
            model->performRename();
        });
        // Per the model, cancelling keeps renameFrom and renameTo.
        connect(prompt, &QDialog::rejected, m_model, &FileBrowserModel::cancelRename);
        connect(prompt, &QDialog::finished, this, [this, prompt] {
            m_renamePrompt = nullptr;
            prompt->deleteLater();
        });
        m_renamePrompt = prompt;
        Alert::giveBackWhenClosed(prompt, window());
        prompt->open();
    }
}

// There are three cases. With no message, any open box is closed. With a box already open, its
// title and text are updated in place. Otherwise a new box is created.
void FileBrowserView::syncAlert()
{
    const std::optional<QString> message = m_model->alertMessage();
    if (!message) {
        if (m_alert)
            m_alert->close();
        return;
    }
    if (m_alert) {
        m_alert->setWindowTitle(m_model->shownAlertTitle());
        m_alert->setText(*message);
        return;
    }
    // A page on its way out opens nothing: what it would say stays with the model (and a Trash batch's failure
    // with its service) for the page shown next.
    if (!isVisible())
        return;
    // Plain text: a file name may look like markup.
    auto *alert = new QMessageBox(QMessageBox::Warning, m_model->shownAlertTitle(), QString(), QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("errorAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setText(*message);
    // Window-modal: it blocks only this window, not the whole application.
    alert->setWindowModality(Qt::WindowModal);
    // Dismissed in any way, the message and title are gone.
    connect(alert, &QDialog::finished, this, [this, alert] {
        // m_alert is cleared before dismissAlert, so if the model's change calls syncAlert again,
        // it finds no box to close or update.
        m_alert = nullptr;
        alert->deleteLater();
        m_model->dismissAlert();
    });
    m_alert = alert;
    Alert::open(alert);
}

#include "moc_FileBrowserView.cpp"
