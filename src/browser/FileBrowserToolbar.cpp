/*
 * Builds the File Browser's toolbar row and wires each button to a FileBrowserModel slot or
 * setter. The model's navigationChanged, pathEditorChanged, showHiddenChanged and viewFlagsChanged
 * signals call the sync methods, which copy the model's state back into the buttons' enabled
 * states, highlights, symbols and tool tips. A QStackedWidget holds the breadcrumb and the path
 * editor, and syncPathEditor chooses which one is shown. The constructor measures the row's
 * minimum width once in compact form and once in full form. resizeEvent switches between the two
 * forms by comparing the width with the full width, and minimumSizeHint reports the compact width.
 */
#include "FileBrowserToolbar.h"

#include "browser/BreadcrumbBar.h"
#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/PathEditorBox.h"
#include "browser/SymbolButton.h"
#include "foundation/FileSystemService.h"
#include "foundation/PageFocus.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>

namespace {

// A toolbar-look button with no text label. The accessible name and the tool tip are passed
// separately because they can differ: New Folder's tool tip also names its keys.
SymbolButton *iconButton(const QString &symbol, const QString &name, const QString &toolTip, QWidget *parent)
{
    auto *button = new SymbolButton(symbol, {}, SymbolButton::toolbarLook(), parent);
    button->setToolTip(toolTip);
    button->setAccessibleName(name);
    return button;
}

// The look shared by the view-mode buttons and the panel switches.
SymbolButton *switchButton(const QString &symbol, const QString &name, QWidget *parent)
{
    SymbolButton::Look look;
    look.symbolSize = 11;
    look.fixedSize = QSize(19, 19);
    look.radius = 4;
    look.color = Theme::textMuted();
    look.highlightedColor = Theme::blue();
    look.highlightedBackground = Theme::raised();
    auto *button = new SymbolButton(symbol, {}, look, parent);
    button->setAccessibleName(name);
    // A toggle: its highlight is its checked state, which screen readers announce.
    button->setCheckable(true);
    return button;
}

// Turns a portable key text such as "Ctrl+N" into the way the platform writes it, for tool tips.
// The text is read as Latin-1.
QString shortcutText(const char *keys)
{
    return PlatformText::shortcutText(QKeySequence(QString::fromLatin1(keys)));
}

} // namespace

FileBrowserToolbar::FileBrowserToolbar(FileBrowserModel *browser, QWidget *parent)
    : QWidget(parent)
    , m_browser(browser)
{
    setObjectName(QStringLiteral("fileBrowserToolbar"));
    auto *row = new QHBoxLayout(this);
    m_row = row;
    // These are the full row's margins and spacing; setCompact sets the same values (12 and 8) for
    // the full form, so the two places must agree.
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);

    m_back = iconButton(QStringLiteral("chevron.left"), QStringLiteral("Back"), QStringLiteral("Back"), this);
    m_forward = iconButton(QStringLiteral("chevron.right"), QStringLiteral("Forward"), QStringLiteral("Forward"), this);
    m_up = iconButton(QStringLiteral("chevron.up"), QStringLiteral("Up"), QStringLiteral("Up"), this);
    row->addWidget(m_back);
    row->addWidget(m_forward);
    row->addWidget(m_up);
    row->addWidget(BrowserWidgets::verticalLine(Theme::border(), this, 16));

    // Page 0 is the breadcrumb and page 1 is the path editor. The stack expands horizontally with
    // stretch 1, so it takes whatever room the fixed-size buttons leave.
    m_location = new QStackedWidget(this);
    m_location->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_breadcrumb = new BreadcrumbBar(m_browser, m_location);
    m_pathEditor = new PathEditorBox(m_browser, m_location);
    m_location->addWidget(m_breadcrumb);
    m_location->addWidget(m_pathEditor);
    row->addWidget(m_location, 1);

    SymbolButton::Look editLook;
    editLook.symbolSize = 11;
    editLook.fixedSize = QSize(22, 22);
    editLook.radius = 4;
    editLook.color = Theme::textMuted();
    editLook.highlightedColor = Theme::blue();
    // Blue at 10% opacity is the button's background while highlighted, which syncPathEditor turns
    // on while the editor is open.
    QColor editFill = Theme::blue();
    editFill.setAlphaF(0.10f);
    editLook.highlightedBackground = editFill;
    m_editPath = new SymbolButton(QStringLiteral("pencil"), {}, editLook, this);
    row->addWidget(m_editPath);
    // A fixed 8-pixel gap before the separator. It is kept as a member because setCompact resizes
    // it to 0 in the compact row.
    m_gap = new QSpacerItem(8, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addSpacerItem(m_gap);
    row->addWidget(BrowserWidgets::verticalLine(Theme::border(), this, 16));

    m_newFolder = iconButton(
        QStringLiteral("folder.badge.plus"), QStringLiteral("New Folder"),
        QStringLiteral("New Folder (%1 or %2)").arg(shortcutText("Ctrl+N"), shortcutText("Ctrl+Shift+N")), this);
    m_terminal = iconButton(QStringLiteral("terminal"), QStringLiteral("Open in Terminal"),
                            QStringLiteral("Open in Terminal"), this);
    m_refresh = iconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"),
                           QStringLiteral("Refresh (%1)").arg(shortcutText("Ctrl+R")), this);
    row->addWidget(m_newFolder);
    row->addWidget(m_terminal);
    row->addWidget(m_refresh);

    SymbolButton::Look hiddenLook;
    hiddenLook.symbolSize = 11;
    hiddenLook.font = Theme::font(11);
    hiddenLook.spacing = 3;
    hiddenLook.padding = QMargins(6, 3, 6, 3);
    hiddenLook.radius = 4;
    hiddenLook.color = Theme::textMuted();
    hiddenLook.highlightedColor = Theme::blue();
    QColor hiddenFill = Theme::blue();
    hiddenFill.setAlphaF(0.12f);
    hiddenLook.highlightedBackground = hiddenFill;
    // This is the only button with a text label. setCompact removes the label in the compact row.
    // It is checkable, so its toggled signal drives setShowHidden.
    m_hidden = new SymbolButton(QStringLiteral("eye.slash"), QStringLiteral("Hidden"), hiddenLook, this);
    m_hidden->setToolTip(QStringLiteral("Show Hidden Files"));
    m_hidden->setAccessibleName(QStringLiteral("Show Hidden Files"));
    m_hidden->setCheckable(true);
    row->addWidget(m_hidden);
    row->addWidget(BrowserWidgets::verticalLine(Theme::border(), this, 16));

    m_list = switchButton(QStringLiteral("list.bullet"), QStringLiteral("List view"), this);
    m_grid = switchButton(QStringLiteral("square.grid.2x2"), QStringLiteral("Grid view"), this);
    // One of the two is on; a press on the one that is on leaves it on.
    m_list->setAutoExclusive(true);
    m_grid->setAutoExclusive(true);
    // A layout of its own keeps the list and grid pair 2 pixels apart, whatever spacing the row
    // uses (2 compact, 8 full).
    auto *modes = new QHBoxLayout;
    modes->setSpacing(2);
    modes->addWidget(m_list);
    modes->addWidget(m_grid);
    row->addLayout(modes);
    m_sidebar = switchButton(QStringLiteral("sidebar.left"), QStringLiteral("Toggle Sidebar"), this);
    m_sidebar->setToolTip(QStringLiteral("Toggle Sidebar"));
    m_preview = switchButton(QStringLiteral("sidebar.right"), QStringLiteral("Toggle Preview Panel"), this);
    m_preview->setToolTip(QStringLiteral("Toggle Preview Panel"));
    row->addWidget(m_sidebar);
    row->addWidget(m_preview);

    // The lambdas capture the model rather than this, and each connection has the model as its
    // context object, so the connection ends when the model is destroyed.
    FileBrowserModel *model = m_browser;
    connect(m_back, &QAbstractButton::clicked, model, &FileBrowserModel::goBack);
    connect(m_forward, &QAbstractButton::clicked, model, &FileBrowserModel::goForward);
    connect(m_up, &QAbstractButton::clicked, model, &FileBrowserModel::goUp);
    connect(m_editPath, &QAbstractButton::clicked, model, &FileBrowserModel::togglePathEditing);
    connect(m_breadcrumb, &BreadcrumbBar::emptyAreaClicked, model, &FileBrowserModel::beginPathEditing);
    connect(m_newFolder, &QAbstractButton::clicked, model, &FileBrowserModel::showNewFolderPrompt);
    // The current path is read at click time, so the terminal opens in whatever folder is shown
    // then.
    connect(m_terminal, &QAbstractButton::clicked, model,
            [model] { FileSystemService::shared().openInTerminal(model->currentPath()); });
    connect(m_refresh, &QAbstractButton::clicked, model, &FileBrowserModel::refresh);
    // Toggled, not clicked: Space, a click and a screen reader's toggle action all change them.
    connect(m_hidden, &QAbstractButton::toggled, model, [model](bool on) { model->setShowHidden(on); });
    // Only the button turning on sets the mode. The partner turning off emits toggled(false),
    // which is ignored, so one press changes the mode once.
    connect(m_list, &QAbstractButton::toggled, model, [model](bool on) {
        if (on)
            model->setViewMode(FileBrowserModel::ViewMode::List);
    });
    connect(m_grid, &QAbstractButton::toggled, model, [model](bool on) {
        if (on)
            model->setViewMode(FileBrowserModel::ViewMode::Grid);
    });
    connect(m_sidebar, &QAbstractButton::toggled, model, [model](bool on) { model->setShowSidebar(on); });
    connect(m_preview, &QAbstractButton::toggled, model, [model](bool on) { model->setShowPreview(on); });

    // Model to toolbar: changes made elsewhere, such as by shortcuts or in Settings, also show up
    // here.
    connect(model, &FileBrowserModel::navigationChanged, this, &FileBrowserToolbar::syncNavigation);
    connect(model, &FileBrowserModel::pathEditorChanged, this, &FileBrowserToolbar::syncPathEditor);
    connect(model, &FileBrowserModel::showHiddenChanged, this, &FileBrowserToolbar::syncSwitches);
    connect(model, &FileBrowserModel::viewFlagsChanged, this, &FileBrowserToolbar::syncSwitches);
    // The row starts out matching the model before any signal arrives.
    syncNavigation();
    syncPathEditor();
    syncSwitches();
    // The compact form is measured first because each call leaves the row in the form it measured.
    // The toolbar therefore starts in full form until a resize finds it too narrow.
    m_compactWidth = rowWidth(true);
    m_fullWidth = rowWidth(false);
}

// Applies the form, then invalidates the layout so its cached minimum is recomputed before it is
// read. This changes the live row as a side effect.
int FileBrowserToolbar::rowWidth(bool compact)
{
    setCompact(compact);
    m_row->invalidate();
    return m_row->minimumSize().width();
}

// Example: the compact form uses spacing 2 instead of 8, side margins 6 instead of 12, a gap of 0
// instead of 8, and no "Hidden" text, so the row needs fewer pixels.
void FileBrowserToolbar::setCompact(bool compact)
{
    m_compact = compact;
    m_row->setSpacing(compact ? 2 : 8);
    m_row->setContentsMargins(compact ? 6 : 12, 8, compact ? 6 : 12, 8);
    m_gap->changeSize(compact ? 0 : 8, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_hidden->setLabel(compact ? QString() : QStringLiteral("Hidden"));
}

QSize FileBrowserToolbar::minimumSizeHint() const
{
    // The smallest main window leaves this row less room than the full one needs; the compact row fits.
    return QSize(m_compactWidth, QWidget::minimumSizeHint().height());
}

// Example: with m_fullWidth at 900, a width of 880 gives the compact form and a width of 900 gives
// the full form. setCompact runs only when the form changes, not on every resize.
void FileBrowserToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool compact = width() < m_fullWidth;
    if (compact != m_compact)
        setCompact(compact);
}

QWidget *FileBrowserToolbar::locationArea() const
{
    return m_location->currentWidget();
}

// Only Back and Forward follow the model. Up stays enabled.
void FileBrowserToolbar::syncNavigation()
{
    m_back->setEnabled(m_browser->canGoBack());
    m_forward->setEnabled(m_browser->canGoForward());
}

void FileBrowserToolbar::syncPathEditor()
{
    const bool editing = m_browser->editingPath();
    // Shows the path editor or the breadcrumb in the location stack.
    PageFocus::showStackPage(m_location, editing ? static_cast<QWidget *>(m_pathEditor) : m_breadcrumb, m_editPath);
    // While editing, the button shows a chevron and acts as "Exit path editor"; otherwise it shows
    // a pencil.
    m_editPath->setSymbol(editing ? QStringLiteral("chevron.right") : QStringLiteral("pencil"));
    m_editPath->setHighlighted(editing);
    m_editPath->setToolTip(editing ? QStringLiteral("Exit path editor")
                                   : QStringLiteral("Edit path (%1)").arg(shortcutText("Ctrl+L")));
    m_editPath->setAccessibleName(editing ? QStringLiteral("Exit path editor") : QStringLiteral("Edit path"));
    if (editing && !m_wasEditing) {
        // At once, in the turn that opens the editor: a path typed right after Ctrl+L keeps its
        // first letters.
        m_pathEditor->field()->setFocus(Qt::ShortcutFocusReason);
        m_pathEditor->field()->selectAll();
    }
    // Focus and select-all happen only on the change from not editing to editing.
    // pathEditorChanged also fires for each typed change to pathInput, and a select-all then would
    // let the next letter replace the text.
    m_wasEditing = editing;
}

void FileBrowserToolbar::syncSwitches()
{
    const bool hidden = m_browser->showHidden();
    // An open eye while hidden files are shown, a crossed-out eye otherwise.
    m_hidden->setSymbol(hidden ? QStringLiteral("eye.fill") : QStringLiteral("eye.slash"));
    m_hidden->setHighlighted(hidden);
    m_list->setHighlighted(m_browser->viewMode() == FileBrowserModel::ViewMode::List);
    m_grid->setHighlighted(m_browser->viewMode() == FileBrowserModel::ViewMode::Grid);
    m_sidebar->setHighlighted(m_browser->showSidebar());
    m_preview->setHighlighted(m_browser->showPreview());
}

// Fills the whole rect with the surface colour, since a plain QWidget paints no background of its
// own here.
void FileBrowserToolbar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::surface());
}

#include "moc_FileBrowserToolbar.cpp"
