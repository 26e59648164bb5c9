/*
 * Stacks three pages whose indexes match Page: the scanning placeholder and the empty state, both
 * added in the constructor, then the rows page added by addList. The owner must call addAboveRows,
 * for any bands between the selection bar and the list, before addList. It must also call addList
 * before showRows, which reads the list and model that addList creates. showRows refills the model
 * through the caller's function and then picks the page.
 */
#include "AppListPane.h"

#include "apps/AppManagerController.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerRowDelegate.h"
#include "apps/AppManagerWidgets.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/Labels.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The values are stack indexes, so they must follow the order of the addWidget calls.
enum Page { Scanning, Empty, Rows };

QWidget *scanningPlaceholder(const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(new ActivitySpinner(20, Theme::textMuted(), box), 0, Qt::AlignHCenter);
    QLabel *label = Labels::text(text, Theme::font(13), Theme::textMuted(), box);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    layout->addStretch(1);
    return box;
}

// The symbols are the state's own and a warning sign, one of them shown.
QWidget *emptyState(const QString &symbol, const QColor &symbolColor, const QString &title, const QString &subtitle,
                    QWidget *parent, QLabel **symbols, QLabel **detail)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(12);
    layout->addStretch(1);
    symbols[0] = Labels::symbol(symbol, 36, symbolColor, box);
    symbols[1] = Labels::symbol(QStringLiteral("exclamationmark.triangle.fill"), 36, Theme::orange(), box);
    // The warning symbol starts hidden; setEmptyWarning swaps which of the two symbols is visible.
    symbols[1]->hide();
    for (int i = 0; i < 2; ++i)
        layout->addWidget(symbols[i], 0, Qt::AlignHCenter);
    QLabel *heading = Labels::text(title, Theme::font(14, QFont::Medium), Theme::textMuted(), box);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    *detail = Labels::text(subtitle, Theme::font(12), Theme::textFaint(), box);
    (*detail)->setObjectName(QStringLiteral("emptyDetail"));
    (*detail)->setAlignment(Qt::AlignCenter);
    (*detail)->setWordWrap(true);
    layout->addWidget(*detail);
    layout->addStretch(1);
    return box;
}

// The row layout is handed back so the constructor and the owner can add to it after the bar is
// built.
QWidget *selectionBar(QWidget *parent, QHBoxLayout **layout)
{
    auto *bar = new QWidget(parent);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    AppManagerWidgets::dividedBand(bar, row);
    *layout = row;
    return bar;
}

} // namespace

AppListPane::AppListPane(AppManagerListModel::Kind kind, const QString &scanningText, const EmptyState &empty,
                         AppManagerController &controller, QWidget *parent)
    : QStackedWidget(parent)
    , m_controller(controller)
    , m_kind(kind)
{
    addWidget(scanningPlaceholder(scanningText, this));
    m_emptySubtitle = empty.subtitle;
    QLabel *symbols[2] = {};
    QWidget *emptyBox =
        emptyState(empty.symbol, empty.color, empty.title, empty.subtitle, this, symbols, &m_emptyDetail);
    m_emptySymbol = symbols[0];
    m_warningSymbol = symbols[1];
    emptyBox->setObjectName(empty.objectName);
    addWidget(emptyBox);

    m_page = new QWidget(this);
    m_pageLayout = new QVBoxLayout(m_page);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    m_pageLayout->addWidget(selectionBar(m_page, &m_bar));
    m_selectAll = AppManagerWidgets::pill(QStringLiteral("Select All"), QStringLiteral("circle"), 12, Theme::blue(),
                                          Qt::transparent, m_page);
    m_selectAll->setFont(Theme::font(11, QFont::Medium));
    m_bar->addWidget(m_selectAll);
    // The stretch pushes anything the owner adds to m_bar later to the right-hand end.
    m_bar->addStretch(1);
}

void AppListPane::addAboveRows(QWidget *widget)
{
    widget->setParent(m_page);
    m_pageLayout->addWidget(widget);
}

void AppListPane::addList()
{
    m_rows = new AppManagerListModel(m_kind, this);
    m_list = new AppManagerListView(m_rows, m_page);
    m_list->setItemDelegate(new AppManagerRowDelegate(m_controller.service(), m_list));
    m_pageLayout->addWidget(m_list, 1);
    addWidget(m_page);
}

void AppListPane::setAllSelected(bool all)
{
    m_selectAll->setText(all ? QStringLiteral("Select None") : QStringLiteral("Select All"));
    m_selectAll->setParts({{all ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 12, 0}, {}});
    m_selectAll->setAccessibleName(m_selectAll->text());
    // The text width differs between the two labels, so the layout must measure the pill again.
    m_selectAll->updateGeometry();
}

void AppListPane::setEmptyWarning(const QString &warning)
{
    // An empty warning brings back the state's own symbol and its saved subtitle.
    m_emptySymbol->setVisible(warning.isEmpty());
    m_warningSymbol->setVisible(!warning.isEmpty());
    m_emptyDetail->setText(warning.isEmpty() ? m_emptySubtitle : warning);
}

void AppListPane::showRows(const std::function<void(AppManagerListModel &)> &fill, const QUuid &shownId, bool scanning,
                           bool empty)
{
    // The current row, its record's id and the scroll position are taken before fill changes the
    // model.
    const int currentRow = m_list->currentIndex().row();
    const QUuid current = m_rows->idAt(currentRow);
    const int scroll = m_list->verticalScrollBar()->value();
    fill(*m_rows);
    m_rows->setShownId(shownId);
    // The current record, or, once it is gone (uninstalled, or hidden by the search), the one that took its place.
    int row = m_rows->rowOf(current);
    if (row < 0 && currentRow >= 0 && m_rows->rowCount() > 0)
        row = std::min(currentRow, m_rows->rowCount() - 1);
    if (row >= 0)
        m_list->restoreCurrent(m_rows->index(row));
    // Set after restoring the current row so the list keeps its earlier scroll position;
    // QScrollBar clamps the value if the list got shorter.
    m_list->verticalScrollBar()->setValue(scroll);
    // Scanning wins over empty, so an empty model shows the spinner until the scan ends.
    PageFocus::showStackPage(this, scanning ? Scanning : empty ? Empty : Rows, nullptr, PageFocus::Otherwise::LetGo);
}

#include "moc_AppListPane.cpp"
