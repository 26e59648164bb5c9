/*
 * Builds a card listing one folder's contents: a title with an item count, column headings, an
 * optional parent row with its divider, and a stacked body with four pages (loading, empty, rows,
 * unreadable). The list reports row numbers, and the card turns them into FileEntry values through
 * its model before signalling them on. The caller drives the card with setTitle, setParentRow,
 * setEntries and setBody. setEntries leaves the model alone when nothing a row shows has changed,
 * and setBody sizes the card to the page it shows. The order in which the constructor adds the
 * body pages is the index setBody picks them by.
 */
#include "AnalyzerContentsCard.h"

#include "dashboard/AnalyzerEntriesList.h"
#include "dashboard/AnalyzerEntriesModel.h"
#include "dashboard/AnalyzerParentRow.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/CardStyle.h"
#include "foundation/Labels.h"
#include "foundation/PageFocus.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFont trackedFont(int size, QFont::Weight weight)
{
    QFont font = Theme::font(size, weight);
    // Adds 0.5 pixels between letters for the small uppercase headings.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

} // namespace

AnalyzerContentsCard::AnalyzerContentsCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contentsCard"));
    CardStyle::makeCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    m_title = Labels::sectionTitle(QString(), this);
    m_title->setObjectName(QStringLiteral("contentsTitle"));
    column->addWidget(m_title);

    // The headings line up with the row columns: stripe, symbol, name, size, share, reveal.
    auto *headings = new QHBoxLayout;
    headings->setContentsMargins(8, 0, 8, 0);
    headings->setSpacing(10);
    const QFont headingFont = trackedFont(10, QFont::Bold);
    // 31 pixels (3 + 10 + 18) stand in for the stripe and symbol columns, so that NAME starts
    // above the row names.
    headings->addSpacing(3 + 10 + 18);
    headings->addWidget(Labels::text(QStringLiteral("NAME"), headingFont, Theme::textFaint(), this), 1);
    // SIZE and % OF PARENT get fixed widths of 80 and 90 and are right-aligned, so they sit over
    // the row's size and share columns.
    for (const auto &[text, width] :
         {std::pair{QStringLiteral("SIZE"), 80}, std::pair{QStringLiteral("% OF PARENT"), 90}}) {
        QLabel *heading = Labels::text(text, headingFont, Theme::textFaint(), this);
        heading->setFixedWidth(width);
        heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        headings->addWidget(heading);
    }
    // Leaves 24 pixels for the reveal column, which has no heading.
    headings->addSpacing(24);
    column->addLayout(headings);

    m_parentRow = new AnalyzerParentRow(this);
    m_parentRow->setObjectName(QStringLiteral("parentRow"));
    connect(m_parentRow, &AnalyzerParentRow::clicked, this, &AnalyzerContentsCard::parentRequested);
    column->addWidget(m_parentRow);
    // A 1-point line inset from the left, as under the rows.
    m_parentDivider = new QWidget(this);
    m_parentDivider->setFixedHeight(1);
    auto *dividerRow = new QHBoxLayout(m_parentDivider);
    // The 40-pixel left margin makes the inset; the line fills the rest of the row.
    dividerRow->setContentsMargins(40, 0, 0, 0);
    auto *line = new QWidget(m_parentDivider);
    Labels::fillBackground(line, Theme::divider());
    dividerRow->addWidget(line);
    column->addWidget(m_parentDivider);

    m_body = new QStackedWidget(this);
    auto *loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("loadingContents"));
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(0, 30, 0, 30);
    loadingRow->addStretch(1);
    loadingRow->addWidget(new ActivitySpinner(14, Theme::textMuted(), loading));
    loadingRow->addWidget(
        Labels::text(QStringLiteral("Loading contents..."), Theme::font(12), Theme::textFaint(), loading));
    loadingRow->addStretch(1);
    // Page 0 of the stack; setBody relies on this order.
    m_body->addWidget(loading);

    // Page 1.
    m_body->addWidget(
        notePage(QStringLiteral("emptyContents"), QStringLiteral("folder"), QStringLiteral("Empty directory")));

    m_model = new AnalyzerEntriesModel(this);
    m_list = new AnalyzerEntriesList(m_body);
    m_list->setObjectName(QStringLiteral("contentsList"));
    m_list->setModel(m_model);
    connect(m_list, &AnalyzerEntriesList::rowActivated, this,
            [this](int row) { Q_EMIT entryActivated(m_model->entryAt(row)); });
    connect(m_list, &AnalyzerEntriesList::revealClicked, this,
            [this](int row) { Q_EMIT revealRequested(m_model->entryAt(row)); });
    connect(m_list, &AnalyzerEntriesList::contextMenuRequested, this, [this](int row, const QPoint &globalPos) {
        const FileEntry entry = m_model->entryAt(row);
        // A row whose entry has a null id raises no menu.
        if (!entry.id.isNull())
            Q_EMIT menuRequested(entry, globalPos);
    });
    // Page 2.
    m_body->addWidget(m_list);
    // Page 3.
    m_body->addWidget(notePage(QStringLiteral("unreadableContents"), QStringLiteral("lock.fill"),
                               QStringLiteral("Can't read this directory")));
    column->addWidget(m_body);
}

QWidget *AnalyzerContentsCard::notePage(const QString &name, const QString &symbol, const QString &text)
{
    auto *page = new QWidget(m_body);
    page->setObjectName(name);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 30, 0, 30);
    pageColumn->setSpacing(6);
    pageColumn->addWidget(Labels::symbol(symbol, 24, Theme::textFaint(), page), 0, Qt::AlignHCenter);
    pageColumn->addWidget(Labels::text(text, Theme::font(12), Theme::textFaint(), page), 0, Qt::AlignHCenter);
    return page;
}

QString AnalyzerContentsCard::itemCountText(qsizetype shown, qsizetype held)
{
    // Gives "200 of 1500 items" for shown 200 and held 1500, and "200 items" when held is not more
    // than shown.
    if (held > shown)
        return QStringLiteral("%1 of %2 items").arg(shown).arg(held);
    return QStringLiteral("%1 items").arg(shown);
}

void AnalyzerContentsCard::setTitle(const QString &countText)
{
    // Wraps the count, for example "CONTENTS (200 items)".
    m_title->setText(QStringLiteral("CONTENTS (") + countText + QLatin1Char(')'));
}

void AnalyzerContentsCard::setParentRow(bool shown, const QString &parentName)
{
    m_parentRow->setVisible(shown);
    m_parentDivider->setVisible(shown);
    // The name is set even when the row is hidden, so it is already current when the row is shown
    // again.
    m_parentRow->setParentName(parentName);
}

void AnalyzerContentsCard::setEntries(const QList<FileEntry> &children, std::optional<qint64> parentSize)
{
    const QList<FileEntry> listed = m_model->entries();
    // Rows count as unchanged only if the parent size matches and each pair agrees on id, size,
    // name and isPartial. The four-iterator std::equal also needs the same number of rows, so an
    // empty list that stays empty returns early.
    const bool sameRows = parentSize == m_model->parentSize()
        && std::equal(children.cbegin(), children.cend(), listed.cbegin(), listed.cend(),
                      [](const FileEntry &a, const FileEntry &b) {
                          return a.id == b.id && a.size == b.size && a.name == b.name && a.isPartial == b.isPartial;
                      });
    if (sameRows)
        return;
    // fitRows comes after the model holds the new rows, so the list is fitted to the rows it now
    // has.
    m_model->setEntries(children, parentSize);
    m_list->fitRows();
}

void AnalyzerContentsCard::setBody(Body body)
{
    // Each Body value maps to the stack index it was added at in the constructor.
    switch (body) {
    case Body::Loading:
        PageFocus::showStackPage(m_body, 0);
        break;
    case Body::Empty:
        PageFocus::showStackPage(m_body, 1);
        break;
    case Body::Rows:
        PageFocus::showStackPage(m_body, 2);
        break;
    case Body::Unreadable:
        PageFocus::showStackPage(m_body, 3);
        break;
    }
    // A stacked widget is as tall as its tallest page; the card takes the height of the page it shows.
    for (int i = 0; i < m_body->count(); ++i)
        m_body->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                         i == m_body->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // Recomputed on each call, so the card grows or shrinks with the page it switches to.
    m_body->setFixedHeight(m_body->currentWidget()->sizeHint().height());
}

#include "moc_AnalyzerContentsCard.cpp"
