/*
 * Builds the App Manager's header band once and then, on each refresh, rewrites its texts, colours
 * and visibility from the controller and the service. The constructor wires the Refresh button to
 * refreshPressed, the search field's changes to searchEdited and the clear button to clearSearch,
 * so the page decides what those do; the sort button instead opens a menu whose choice goes
 * straight to the controller's setSortBy. refresh reads the active tab to pick which scan counts
 * as busy, and copies the controller's search text back into the field only when the two differ.
 */
#include "AppManagerHeader.h"

#include "apps/AppListFilter.h"
#include "apps/AppManagerController.h"
#include "apps/AppManagerWidgets.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace {

using SortOption = AppManagerController::SortOption;

// A column of a large value over a small caption. The value label is handed back through value so
// refresh can set its text later; it stays empty until the first refresh.
QWidget *statCell(const QString &label, const QColor &color, QLabel **value, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    *value = Labels::text(QString(), Theme::font(20, QFont::Bold), color, cell);
    layout->addWidget(*value);
    layout->addWidget(Labels::text(label, Theme::font(11), Theme::textFaint(), cell));
    return cell;
}

} // namespace

AppManagerHeader::AppManagerHeader(AppManagerController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    AppManagerWidgets::dividedBand(this, layout);

    auto *title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(Labels::symbol(QStringLiteral("app.badge.checkmark"), 18, Theme::teal(), this));
    title->addWidget(Labels::text(QStringLiteral("App Manager"), Theme::font(18, QFont::Bold), Theme::textPrimary(), this));
    title->addStretch(1);
    m_refresh = AppManagerWidgets::pill(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), 11, Theme::blue(),
                                        Theme::blue(), this);
    m_refresh->setFont(Theme::font(11, QFont::Medium));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    connect(m_refresh, &QAbstractButton::clicked, this, &AppManagerHeader::refreshPressed);
    title->addWidget(m_refresh);
    layout->addLayout(title);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(16);
    stats->addWidget(statCell(QStringLiteral("Installed"), Theme::textPrimary(), &m_installedCount, this));
    stats->addWidget(AppManagerWidgets::divider(this, true));
    stats->addWidget(statCell(QStringLiteral("Total Size"), Theme::textPrimary(), &m_totalSize, this));
    // The Ghost Files figure and its divider share one widget, so refresh hides both together when
    // the service lists no ghosts, leaving no stray divider after Total Size.
    m_ghostStat = new QWidget(this);
    auto *ghostStat = new QHBoxLayout(m_ghostStat);
    ghostStat->setContentsMargins(0, 0, 0, 0);
    ghostStat->setSpacing(16);
    ghostStat->addWidget(AppManagerWidgets::divider(m_ghostStat, true));
    ghostStat->addWidget(statCell(QStringLiteral("Ghost Files"), Theme::orange(), &m_ghostSize, m_ghostStat));
    stats->addWidget(m_ghostStat);
    stats->addStretch(1);
    layout->addLayout(stats);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    auto *field = new QFrame(this);
    field->setObjectName(QStringLiteral("searchField"));
    field->setStyleSheet(QStringLiteral("#searchField { background: %1; border: 1px solid %2; border-radius: 6px; }")
                             .arg(Theme::background().name(), Theme::border().name()));
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(10, 4, 8, 4);
    fieldRow->setSpacing(6);
    fieldRow->addWidget(Labels::symbol(QStringLiteral("magnifyingglass"), 12, Theme::textFaint(), field));
    m_search = new QLineEdit(field);
    m_search->setPlaceholderText(QStringLiteral("Search apps..."));
    m_search->setAccessibleName(QStringLiteral("Search apps"));
    m_search->setFrame(false);
    m_search->setFont(Theme::font(12));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }")
                                .arg(Theme::textPrimary().name()));
    // textChanged also fires for text set from code, so the empty text from clearSearch and the
    // text refresh copies in reach searchEdited as well as the user's typing.
    connect(m_search, &QLineEdit::textChanged, this, &AppManagerHeader::searchEdited);
    fieldRow->addWidget(m_search, 1);
    // It has no text, only the symbol; refresh shows it only while the controller holds a search
    // text.
    m_clearSearch = AppManagerWidgets::pill(QString(), QStringLiteral("xmark.circle.fill"), 11, Theme::textFaint(),
                                            Qt::transparent, field, QStringLiteral("Clear search"));
    connect(m_clearSearch, &QAbstractButton::clicked, this, &AppManagerHeader::clearSearch);
    fieldRow->addWidget(m_clearSearch);
    searchRow->addWidget(field, 1);
    m_sort = AppManagerWidgets::pill(QString(), QStringLiteral("arrow.up.arrow.down"), 11, Theme::textMuted(),
                                     Theme::raised(), this);
    m_sort->setFont(Theme::font(11));
    m_sort->setBorder(Theme::border());
    m_sort->setPadding(QMargins(10, 6, 10, 6));
    m_sort->setObjectName(QStringLiteral("sort"));
    connect(m_sort, &QAbstractButton::clicked, this, &AppManagerHeader::showSortMenu);
    searchRow->addWidget(m_sort);
    layout->addLayout(searchRow);
}

// Only the field is emptied here; the empty text reaches the page through textChanged and
// searchEdited, not through the controller directly.
void AppManagerHeader::clearSearch()
{
    m_search->clear();
}

void AppManagerHeader::showSortMenu()
{
    // Built anew on each press and run by exec, so the actions and their connections go with the
    // menu when it returns. Each option is checkable and the controller's current sort is the one
    // ticked.
    QMenu menu(this);
    for (SortOption option : {SortOption::Name, SortOption::Size, SortOption::LastUsed}) {
        QAction *action = menu.addAction(AppListFilter::sortTitle(option));
        action->setCheckable(true);
        action->setChecked(option == m_controller.sortBy());
        connect(action, &QAction::triggered, &m_controller, [this, option] { m_controller.setSortBy(option); });
    }
    // Opens at the button's bottom-left corner: a 28-pixel-high button puts the menu's top 28
    // pixels below the button's top.
    menu.exec(m_sort->mapToGlobal(QPoint(0, m_sort->height())));
}

void AppManagerHeader::refresh()
{
    AppService &service = m_controller.service();
    // On the Installed tab busy means the service is loading apps, on Ghost Files that the ghost
    // scan runs, so Cancel appears only for the scan behind the shown tab.
    const bool installed = m_controller.activeTab() == AppManagerController::Tab::Installed;
    const bool busy = installed ? service.isLoading() : service.isScanningGhosts();

    m_refresh->setText(busy ? QStringLiteral("Cancel") : QStringLiteral("Refresh"));
    // While busy a small activity indicator takes the symbol's place.
    m_refresh->setParts({busy ? PillButton::Part{QString(), 11, 0, true}
                              : PillButton::Part{QStringLiteral("arrow.clockwise"), 11, 0},
                         {}});
    // The text takes the full tint, red while busy and blue otherwise, and the background the same
    // colour at 10% opacity.
    QColor tint = busy ? Theme::red() : Theme::blue();
    m_refresh->setForeground(tint);
    tint.setAlphaF(0.1);
    m_refresh->setBackground(tint);
    m_refresh->setToolTip(busy ? QStringLiteral("Stop scanning")
                               : QStringLiteral("Re-scan %1 (%2)")
                                     .arg(installed ? QStringLiteral("installed apps") : QStringLiteral("ghost files"),
                                          PlatformText::shortcutText(QKeySequence(Qt::CTRL | Qt::Key_R))));
    // The accessible name follows the shown word, so a screen reader hears "Cancel" while the scan
    // runs.
    m_refresh->setAccessibleName(m_refresh->text());
    // A removal refreshes the list once it has ended; a scan now would list what is being removed.
    m_refresh->setEnabled(!service.isRemoving());
    // The text and symbol just changed, and "Cancel" and "Refresh" differ in width, so the layout
    // measures the button again.
    m_refresh->updateGeometry();

    m_installedCount->setText(QString::number(service.apps().size()));
    m_totalSize->setText(formatBytes(service.installedTotalSize()));
    m_ghostStat->setVisible(!service.ghosts().isEmpty());
    m_ghostSize->setText(formatBytes(service.ghostTotalSize()));
    // The sort menu only orders installed apps, so the button is hidden on the Ghost Files tab.
    m_sort->setVisible(installed);
    m_sort->setText(AppListFilter::sortTitle(m_controller.sortBy()));
    m_sort->setParts({{QStringLiteral("arrow.up.arrow.down"), 11, 0}, {}});
    // Gives e.g. "Sort by " followed by the option's sort title, so the name states the order and
    // not only the button's role.
    m_sort->setAccessibleName(QStringLiteral("Sort by ") + m_sort->text());
    m_sort->updateGeometry();
    m_clearSearch->setVisible(!m_controller.searchText().isEmpty());
    // Copied back only on a difference: setText moves the cursor to the end and emits textChanged,
    // so doing it on every refresh would disturb typing and send searchEdited again.
    if (m_search->text() != m_controller.searchText())
        m_search->setText(m_controller.searchText());
}

#include "moc_AppManagerHeader.cpp"
