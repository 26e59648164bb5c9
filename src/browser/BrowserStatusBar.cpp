/*
 * Fills the band under the listing with a row of labels built once. sync() then recomputes their
 * texts and visibility from the FileBrowserModel each time one of its change signals fires. Each
 * middle-dot label hides together with the group it comes before. The busy group is a single child
 * widget holding a spinner and a text, which names trashing, listing, sorting or size measuring in
 * that order of priority. The path sits after a stretch at the right end, and paintEvent draws the
 * surface with a one-pixel border along the top.
 */
#include "BrowserStatusBar.h"

#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/Announcement.h"
#include "foundation/DisplayLocale.h"
#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

BrowserStatusBar::BrowserStatusBar(FileBrowserModel *browser, QWidget *parent)
    : QWidget(parent)
    , m_browser(browser)
{
    setObjectName(QStringLiteral("browserStatusBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 5);
    row->setSpacing(8);
    const QFont font = Theme::font(11);
    // Each call adds its label to the row, so the order of the calls below is the left-to-right
    // order.
    const auto label = [&](const QColor &color) {
        QLabel *label = BrowserWidgets::label({}, font, color, this);
        row->addWidget(label);
        return label;
    };
    m_items = label(Theme::textFaint());
    m_selectedDot = label(Theme::textFaint());
    m_selectedDot->setText(QStringLiteral("\u00b7"));
    m_selected = label(Theme::textFaint());
    m_total = label(Theme::textMuted());
    m_trashedDot = label(Theme::textFaint());
    m_trashedDot->setText(QStringLiteral("\u00b7"));
    m_trashed = label(Theme::textMuted());
    m_trashed->setObjectName(QStringLiteral("trashedLine"));
    m_items->setObjectName(QStringLiteral("itemCount"));
    Announcement::makeAlert(m_items);
    Announcement::makeAlert(m_trashed);
    m_calculatingDot = label(Theme::textFaint());
    m_calculatingDot->setText(QStringLiteral("\u00b7"));

    m_calculating = new QWidget(this);
    auto *calculatingRow = new QHBoxLayout(m_calculating);
    calculatingRow->setContentsMargins(0, 0, 0, 0);
    calculatingRow->setSpacing(3);
    m_spinner = new ActivitySpinner(10, Theme::textMuted(), m_calculating);
    calculatingRow->addWidget(m_spinner);
    m_calculatingText = BrowserWidgets::label({}, font, Theme::textFaint(), m_calculating);
    calculatingRow->addWidget(m_calculatingText);
    row->addWidget(m_calculating);

    // After the flexible space: the path keeps to the right end and gives up its middle when short of room.
    row->addStretch(1);
    m_path = new ElidedLabel(QString(), Qt::ElideMiddle, this);
    m_path->setObjectName(QStringLiteral("statusPath"));
    m_path->setFont(Theme::monoFont10());
    m_path->setColor(Theme::textFaint());
    row->addWidget(m_path);

    connect(m_browser, &FileBrowserModel::listingChanged, this, &BrowserStatusBar::sync);
    connect(m_browser, &FileBrowserModel::navigationChanged, this, &BrowserStatusBar::sync);
    connect(m_browser, &FileBrowserModel::selectionChanged, this, &BrowserStatusBar::sync);
    connect(m_browser, &FileBrowserModel::folderSizeChanged, this, &BrowserStatusBar::sync);
    connect(m_browser, &FileBrowserModel::trashingChanged, this, &BrowserStatusBar::sync);
    connect(m_browser, &FileBrowserModel::trashProgressChanged, this, &BrowserStatusBar::sync);
    connect(m_browser, &FileBrowserModel::listingStateChanged, this, &BrowserStatusBar::sync);
    connect(m_browser, &FileBrowserModel::rowsAppended, this, &BrowserStatusBar::sync);
    connect(m_browser, &FileBrowserModel::rowsChanged, this, &BrowserStatusBar::sync);
    // sync() runs first so that the Trash line already holds its new text when it is announced.
    connect(m_browser, &FileBrowserModel::trashMoved, this, [this] {
        sync();
        Announcement::announce(m_trashed);
    });
    // Fills every label for the state at construction, before any signal arrives.
    sync();
}

QStringList BrowserStatusBar::shownTexts() const
{
    QStringList texts;
    for (const QLabel *label :
         {m_items, m_selectedDot, m_selected, m_total, m_trashedDot, m_trashed, m_calculatingDot, m_calculatingText}) {
        // isHidden reflects only explicit hiding, so the list is right even before the bar is on
        // screen. The calculating text is never hidden itself, only its container, so that
        // container is checked instead.
        if (!label->isHidden() && !(label == m_calculatingText && m_calculating->isHidden()))
            texts.append(label->text());
    }
    return texts;
}

QString BrowserStatusBar::pathText() const
{
    return m_path->text();
}

bool BrowserStatusBar::isSpinnerShown() const
{
    return !m_calculating->isHidden();
}

void BrowserStatusBar::sync()
{
    const qsizetype selected = m_browser->selected().size();
    const qsizetype calculating = m_browser->calculatingSizes().size();
    m_items->setText(QString::number(m_browser->itemCount()) + QStringLiteral(" items"));
    // listingLine() reads m_items' text, so the count must be set on the line above first.
    m_items->setAccessibleName(listingLine());
    // The text first: a line coming to show is spoken with what it says as it shows.
    const QString trashed = m_browser->trashLine();
    m_trashed->setText(trashed);
    // An empty Trash line hides both the line and its dot.
    m_trashedDot->setHidden(trashed.isEmpty());
    m_trashed->setHidden(trashed.isEmpty());
    // The selection label and its dot hide when nothing is selected.
    m_selectedDot->setHidden(selected == 0);
    m_selected->setHidden(selected == 0);
    m_selected->setText(QString::number(selected) + QStringLiteral(" selected"));
    // The total shows only from two items up: one selected reads "1 selected", and three read "3
    // selected" followed by the size. Its text is refreshed only while it is shown.
    m_total->setHidden(selected < 2);
    if (selected >= 2)
        m_total->setText(u'(' + formatBytes(m_browser->selectedTotalSize()) + u')');
    // A batch moving to the Trash takes the spinner: the listing reloads when it ends. A folder still being listed
    // or ordered comes next.
    const bool trashing = m_browser->isTrashing();
    const bool listing = m_browser->isListing() || m_browser->isOrdering();
    // The spinner group shows while any of the three kinds of work is in progress.
    const bool busy = trashing || listing || calculating > 0;
    m_calculatingDot->setHidden(!busy);
    m_calculating->setHidden(!busy);
    // The text follows a fixed priority: trashing first, then listing, then sorting, then the
    // count of sizes still being measured.
    if (trashing)
        m_calculatingText->setText(trashingText(m_browser->trashDoneCount(), m_browser->trashTotalCount()));
    else if (m_browser->isListing())
        m_calculatingText->setText(QStringLiteral("Listing folder\u2026"));
    else if (listing)
        m_calculatingText->setText(QStringLiteral("Sorting\u2026"));
    else
        m_calculatingText->setText(QStringLiteral("Calculating ") + QString::number(calculating)
                                   + QStringLiteral(" folder sizes"));
    // The path is reset on every sync, whatever changed.
    m_path->setText(m_browser->currentPath());
}

QString BrowserStatusBar::listingLine() const
{
    // An empty last component is shown as "/". An unreadable folder shows "can't be read" in place
    // of the count, e.g. "Docs, can't be read".
    const QString folder = FileSystemService::lastPathComponent(m_browser->currentPath());
    return QStringLiteral("%1, %2").arg(DisplayName::of(folder.isEmpty() ? QStringLiteral("/") : folder),
                                        m_browser->isUnreadable() ? QStringLiteral("can't be read") : m_items->text());
}

void BrowserStatusBar::announceListing()
{
    // Synced first so the announced count is the current one.
    sync();
    Announcement::announce(m_items);
}

QString BrowserStatusBar::trashingText(int done, int total)
{
    const QString text = QStringLiteral("Moving to Trash\u2026");
    // With zero or one item only the bare text is returned. With (3, 10) the result is "Moving to
    // Trash… 3 of 10", the numbers formatted in the display locale.
    if (total <= 1)
        return text;
    const QLocale locale = DisplayLocale::current();
    return text + QStringLiteral(" %1 of %2").arg(locale.toString(done), locale.toString(total));
}

void BrowserStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The surface fill goes first, then a one-pixel border line along the top edge is drawn over
    // it.
    painter.fillRect(rect(), Theme::surface());
    painter.fillRect(QRect(0, 0, width(), 1), Theme::border());
}

#include "moc_BrowserStatusBar.cpp"
