/*
 * Lays out the favourites column, made of a header, a scrolling list and an Add Current button,
 * and fills the list from the FileBrowserModel. rebuild runs at construction and on every
 * navigationChanged or bookmarksChanged. It discards all rows and the divider, adds a row for each
 * built-in place, and then adds a divider and a row for each user bookmark when there are any. It
 * marks the row whose path matches the current folder and enables Add Current only when that
 * folder is not bookmarked. Each row's menu comes from rowMenu and is kept in m_shownMenu for as
 * long as it lives.
 */
#include "BookmarksSidebar.h"

#include "browser/BookmarkRow.h"
#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/SymbolButton.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

BookmarksSidebar::BookmarksSidebar(FileBrowserModel *browser, QWidget *parent)
    : QWidget(parent)
    , m_browser(browser)
{
    setObjectName(QStringLiteral("bookmarksSidebar"));
    setFixedWidth(Width);
    BrowserWidgets::fill(this, Theme::surface());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 12, 12, 8);
    headerRow->setSpacing(4);
    QFont headerFont = Theme::font(10, QFont::Bold);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    headerRow->addWidget(BrowserWidgets::label(QStringLiteral("FAVORITES"), headerFont, Theme::textFaint(), header));
    headerRow->addStretch(1);
    column->addWidget(header);

    auto *scroll = new QScrollArea(this);
    // Tab visits the rows inside; the area scrolls to show the one with the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAccessibleName(QStringLiteral("Favorites"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    BrowserWidgets::fill(content, Theme::surface());
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(6, 0, 6, 0);
    contentColumn->setSpacing(0);
    auto *listHolder = new QWidget(content);
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(1);
    contentColumn->addWidget(listHolder);
    // Rows made later join the end of the Tab chain; this hidden stop keeps their place in it, since
    // only a focusable widget can go before them there.
    m_rowsAnchor = new QWidget(listHolder);
    m_rowsAnchor->setFocusPolicy(Qt::TabFocus);
    m_rowsAnchor->hide();
    // The stretch sits below the list holder and keeps the rows packed at the top. Rows go into
    // m_list inside that holder, so they never end up under the stretch.
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    BrowserWidgets::styleScrollBars(scroll);
    column->addWidget(scroll, 1);

    SymbolButton::Look look;
    look.symbolSize = 11;
    look.font = Theme::font(11, QFont::Medium);
    look.spacing = 6;
    look.padding = QMargins(8, 8, 8, 8);
    look.radius = 6;
    look.color = Theme::blue();
    // The 40 % blue is what Add Current shows while it is disabled, which is the case when the
    // folder shown is already a bookmark.
    QColor dimmed = Theme::blue();
    dimmed.setAlphaF(0.4f);
    look.disabledColor = dimmed;
    look.background = Theme::background();
    look.border = Theme::border();
    m_addCurrent = new SymbolButton(QStringLiteral("plus.circle.fill"), QStringLiteral("Add Current"), look, this);
    m_addCurrent->setAccessibleName(QStringLiteral("Add Current"));
    m_addCurrent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *buttonHolder = new QWidget(this);
    auto *buttonRow = new QHBoxLayout(buttonHolder);
    buttonRow->setContentsMargins(10, 10, 10, 10);
    buttonRow->addWidget(m_addCurrent);
    column->addWidget(buttonHolder);
    // Adding a bookmark leads to bookmarksChanged, and the rebuild that follows disables this
    // button.
    connect(m_addCurrent, &QAbstractButton::clicked, m_browser, &FileBrowserModel::addCurrentBookmark);

    connect(m_browser, &FileBrowserModel::navigationChanged, this, &BookmarksSidebar::rebuild);
    connect(m_browser, &FileBrowserModel::bookmarksChanged, this, &BookmarksSidebar::rebuild);
    rebuild();
}

void BookmarksSidebar::rebuild()
{
    // Later: the click that led here may still be running in one of the rows.
    for (BookmarkRow *row : std::as_const(m_rows)) {
        // Each row leaves the layout at once, so the new rows are laid out without it while it
        // waits for deletion.
        m_list->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // The divider exists only when the last rebuild had user bookmarks.
    if (m_divider) {
        m_list->removeWidget(m_divider);
        m_divider->hide();
        m_divider->deleteLater();
        m_divider = nullptr;
    }

    const QString current = m_browser->currentPath();
    QWidget *holder = m_list->parentWidget();
    const auto addRow = [&](const QString &name, const QString &symbol, const QString &path, bool isUser) {
        auto *row = new BookmarkRow(name, symbol, path, isUser, holder);
        // A row is current only when its path equals the current path exactly as a string.
        row->setCurrent(path == current);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QAbstractButton::clicked, this, [this, path] { m_browser->navigate(path, true); });
        connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint &pos) {
            QMenu *menu = rowMenu(row, this);
            // The menu deletes itself when closed, and the QPointer in m_shownMenu then reads
            // null. It is parented to the sidebar and not to the row, so a rebuild while it is
            // open does not take it along.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            m_shownMenu = menu;
            menu->popup(row->mapToGlobal(pos));
        });
        m_list->addWidget(row);
        // New widgets join the end of the Tab chain: keep the rows in order inside the sidebar.
        QWidget::setTabOrder(m_rows.isEmpty() ? m_rowsAnchor : static_cast<QWidget *>(m_rows.last()), row);
        m_rows.append(row);
    };

    for (const BuiltinBookmark &place : FileBrowserModel::builtinBookmarks())
        addRow(place.name, place.icon, place.path, false);
    const QStringList bookmarks = m_browser->bookmarks();
    if (!bookmarks.isEmpty()) {
        // The divider, and the user rows after it, are added only when there is at least one
        // bookmark.
        m_divider = new QWidget(holder);
        auto *dividerRow = new QVBoxLayout(m_divider);
        dividerRow->setContentsMargins(8, 6, 8, 6);
        dividerRow->addWidget(BrowserWidgets::horizontalLine(Theme::divider(), m_divider));
        m_list->addWidget(m_divider);
        for (const QString &path : bookmarks)
            addRow(FileBrowserModel::bookmarkName(path), QStringLiteral("star.fill"), path, true);
    }
    // Checked after the rows are built, against the same current path they were marked with.
    m_addCurrent->setEnabled(!m_browser->isBookmarked(current));
}

QMenu *BookmarksSidebar::rowMenu(const BookmarkRow *row, QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    const QString path = row->path();
    if (row->isUserBookmark()) {
        // The action captures the browser and the path by value and uses the browser as its
        // context, so it does not depend on the row, which a rebuild may delete while the menu is
        // open.
        menu->addAction(QStringLiteral("Remove Bookmark"), m_browser,
                        [browser = m_browser, path] { browser->removeBookmark(path); });
    }
    // Every row gets Reveal, and it uses the menu as its context, so it goes away with the menu.
    menu->addAction(QStringLiteral("Reveal in ") + PlatformText::fileManagerName(), menu,
                    [path] { FileBrowserModel::revealFolder(path); });
    return menu;
}

#include "moc_BookmarksSidebar.cpp"
