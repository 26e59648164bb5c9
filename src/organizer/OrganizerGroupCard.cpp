/*
 * Builds one preview group's card: a header row of widgets over an OrganizerFileListView that
 * shows the group's files through an OrganizerFileListModel. The card keeps its own copy of the
 * group and asks the page model for what it shows: inclusion by file id, and the collapsed state
 * and the sorted group by rule id. Its buttons and header presses just call into the page model or
 * emit destinationRequested. Its look changes when refreshInclusion, refreshCollapsed or
 * refreshSort is called.
 */
#include "OrganizerGroupCard.h"

#include "foundation/ElidedLabel.h"
#include "foundation/PillButton.h"
#include "foundation/SymbolBadge.h"
#include "foundation/Theme.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/OrganizerDestinationButton.h"
#include "organizer/OrganizerFileListModel.h"
#include "organizer/OrganizerFileListView.h"
#include "organizer/OrganizerWidgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A text-styled header button whose accessible name is its label; StrongFocus puts it in the Tab
// order.
PillButton *linkButton(const QString &text, const QColor &color, const QString &tip, QWidget *parent)
{
    auto *button = new PillButton(text, parent);
    button->setFont(Theme::font(10, QFont::Medium));
    button->setForeground(color);
    button->setUnderlineOnHover(true);
    button->setToolTip(tip);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

// Members are built in declaration order, so m_header exists before the header's buttons and
// labels are parented to it. m_fileCount and m_list stay null until the body below makes them.
OrganizerGroupCard::OrganizerGroupCard(FileOrganizerModel *page, const PreviewGroup &group, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_group(group)
    , m_header(new QWidget(this))
    , m_collapse(new PillButton(QString(), m_header))
    , m_selectAll(linkButton(QStringLiteral("Select All"), Theme::purple(),
                             QStringLiteral("Include every file in this group"), m_header))
    , m_selectNone(linkButton(QStringLiteral("Select None"), Theme::textMuted(),
                              QStringLiteral("Exclude every file in this group"), m_header))
    , m_destination(new OrganizerDestinationButton(m_header))
    , m_count(new QLabel(m_header))
    , m_fileCount(nullptr)
    , m_source(new ElidedLabel(page->expandedPath(page->sourceDirectory()), Qt::ElideMiddle, m_header))
    , m_rows(new OrganizerFileListModel(page, group.rule, this))
    , m_list(nullptr)
{
    const OrganizerRule &rule = m_group.rule;
    auto *column = new QVBoxLayout(this);
    // The one-pixel margin keeps the header and list inside the outline that paintEvent draws;
    // paintEvent widens the header fill by that pixel to meet it.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    m_collapse->setFixedSize(20, 20);
    m_collapse->setBackground(Theme::hover());
    m_collapse->setForeground(Theme::textPrimary());
    m_collapse->setCornerRadius(4);
    m_collapse->setFocusPolicy(Qt::StrongFocus);
    m_collapse->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_collapse);

    auto *badge = new SymbolBadge(rule.icon, 26, 12, 6, m_header);
    badge->setColor(rule.color, 0.15);
    row->addWidget(badge);

    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(3);
    titleBlock->addWidget(
        OrganizerWidgets::label(rule.shortName(), Theme::font(12, QFont::DemiBold), Theme::textPrimary(), m_header));
    auto *sourceLine = new QHBoxLayout;
    sourceLine->setSpacing(4);
    sourceLine->addWidget(OrganizerWidgets::caption(QStringLiteral("FROM"), Theme::textFaint(), m_header));
    m_source->setFont(Theme::monoFont10());
    m_source->setColor(Theme::textMuted());
    m_source->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sourceLine->addWidget(m_source);
    sourceLine->addWidget(
        OrganizerWidgets::label(QStringLiteral("\u00b7"), Theme::font(10), Theme::textFaint(), m_header));
    const qsizetype total = m_group.size();
    // With total 1 this reads "1 file", and with 3 it reads "3 files".
    m_fileCount = OrganizerWidgets::label(QStringLiteral("%1 file%2").arg(total).arg(total == 1 ? "" : "s"),
                                          Theme::font(10), Theme::textFaint(), m_header);
    sourceLine->addWidget(m_fileCount);
    sourceLine->addStretch(1);
    titleBlock->addLayout(sourceLine);
    m_destination->setDestination(page->expandedPath(rule.destination), rule.color);
    m_destination->setToolTip(QStringLiteral("Click to change destination for all files matching this rule"));
    titleBlock->addWidget(m_destination, 0, Qt::AlignLeft);
    row->addLayout(titleBlock, 1);

    auto *links = new QHBoxLayout;
    links->setSpacing(6);
    links->setContentsMargins(0, 0, 4, 0);
    links->addWidget(m_selectAll);
    links->addWidget(OrganizerWidgets::label(QStringLiteral("\u00b7"), Theme::font(10), Theme::textFaint(), m_header));
    links->addWidget(m_selectNone);
    row->addLayout(links);

    QFont countFont = Theme::monoFont11();
    countFont.setWeight(QFont::DemiBold);
    m_count->setFont(countFont);
    m_count->setTextFormat(Qt::PlainText);
    // Text in the rule's color on a 12% tint of the same color, shaped as a rounded pill.
    m_count->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; }")
                               .arg(rule.color.name(), OrganizerWidgets::cssColor(rule.color, 0.12)));
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    column->addWidget(m_header);

    m_rows->setFiles(m_group);
    m_list = new OrganizerFileListView(page, m_rows, this);
    column->addWidget(m_list);

    // Presses taken by the header's buttons stay with them. Those that reach the header itself
    // land in eventFilter, whether direct or passed up from a label, which ignores them.
    m_header->installEventFilter(this);
    m_header->setCursor(Qt::PointingHandCursor);
    // Hands the page the current state and the rule id, the same call as a header press. The card
    // does not redraw here; it redraws when refreshCollapsed is called.
    connect(m_collapse, &QAbstractButton::clicked, this,
            [this] { m_page->toggleGroupCollapsed(m_page->isCollapsed(ruleId()), ruleId()); });
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] { m_page->includeGroup(m_group); });
    connect(m_selectNone, &QAbstractButton::clicked, this, [this] { m_page->excludeGroup(m_group); });
    // The card reports only the rule id and does not set a new destination itself.
    connect(m_destination, &QAbstractButton::clicked, this, [this] { Q_EMIT destinationRequested(ruleId()); });

    // refreshCollapsed uses m_list, so both calls must stay after the list is made.
    refreshInclusion();
    refreshCollapsed();
}

void OrganizerGroupCard::refreshInclusion()
{
    // Asks the page about each file id in one pass. With 3 of 5 files included, the label reads "3
    // / 5" and is named "3 of 5 files included".
    qsizetype included = 0;
    for (qsizetype i = 0; i < m_group.size(); ++i) {
        if (m_page->isIncluded(m_group.fileId(i)))
            ++included;
    }
    m_count->setText(QStringLiteral("%1 / %2").arg(included).arg(m_group.size()));
    m_count->setAccessibleName(QStringLiteral("%1 of %2 files included").arg(included).arg(m_group.size()));
    // The row model hears of the change in the same call as the count.
    m_rows->inclusionChanged();
}

void OrganizerGroupCard::refreshCollapsed()
{
    const bool collapsed = m_page->isCollapsed(ruleId());
    // A right chevron marks a collapsed group and a down chevron an open one. For a short name of
    // Images, the button is named "Expand Images" while collapsed.
    m_collapse->setParts({{collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"), 12, 0}});
    const QString tip = collapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse");
    m_collapse->setToolTip(tip);
    m_collapse->setAccessibleName(tip + u' ' + m_group.rule.shortName());
    // update() follows because paintEvent draws the divider under the header only while the list
    // is visible.
    m_list->setVisible(!collapsed);
    update();
}

void OrganizerGroupCard::refreshSort()
{
    // The sorted files take the place of the ones held: a large group is not held twice.
    PreviewGroup sorted = m_page->group(ruleId());
    // A group with a different rule id means the page gave back no group for this rule. In that
    // case m_group is kept, so ruleId still answers, and the rows get an empty group.
    const bool found = sorted.rule.id == ruleId();
    if (found)
        m_group = std::move(sorted);
    m_rows->setFiles(found ? m_group : PreviewGroup{});
}

QString OrganizerGroupCard::countText() const
{
    return m_count->text();
}

QString OrganizerGroupCard::sourceLineText() const
{
    // For example, the expanded source path, then " · ", then "3 files".
    return m_source->text() + QStringLiteral(" \u00b7 ") + m_fileCount->text();
}

bool OrganizerGroupCard::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left press on the header widget itself is taken. Returning true keeps the header from
    // handling it further, and other events pass on.
    if (watched == m_header && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_page->toggleGroupCollapsed(m_page->isCollapsed(ruleId()), ruleId());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OrganizerGroupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one-pixel outline falls on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, Theme::background());
    painter.save();
    // Clipping to the rounded shape keeps the square header fill out of the card's rounded
    // corners.
    painter.setClipPath(shape);
    // Grown by one pixel on the left, top and right to cover the layout's margin.
    const QRect headerRect = m_header->geometry().adjusted(-1, -1, 1, 0);
    painter.fillRect(headerRect, Theme::surface());
    // The divider sits on the header's bottom pixel row and is left out while the list is
    // collapsed.
    if (m_list->isVisible())
        painter.fillRect(QRect(headerRect.left(), headerRect.bottom(), headerRect.width(), 1), Theme::divider());
    painter.restore();
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Qt::NoBrush);
    // The outline is drawn last, over both fills.
    painter.drawPath(shape);
}

#include "moc_OrganizerGroupCard.cpp"
