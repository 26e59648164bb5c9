/*
 * Builds one history row from a copy of its entry: a badge tinted by outcome, an elided title and
 * a meta line of small labels, plus, for an entry with paths or a detail, an expansion panel. The
 * expansion is built the first time the row opens and is then only shown or hidden. A left click
 * released inside the row, or Space, Enter and the arrow keys, goes through toggleAndSay, which
 * announces what opened or that it closed. The accessible name is read back from the meta line's
 * labels, so that line must exist before the name is set. A focus ring is painted over the row and
 * repainted as focus comes and goes.
 */
#include "HistoryRow.h"

#include "foundation/Announcement.h"
#include "foundation/DecorativeImage.h"
#include "foundation/DisplayLocale.h"
#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FocusRing.h"
#include "foundation/FormatBytes.h"
#include "foundation/SymbolBadge.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"
#include "shell/HistoryView.h"
#include "shell/SheetStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Green for a successful entry, red for a failed one; the constructor uses it to tint the badge at
// 0.15.
QColor outcomeColor(bool success)
{
    return success ? Theme::green() : Theme::red();
}

// Drawn at the application's device pixel ratio so the 10-pixel arrow stays sharp on high-density
// screens.
QPixmap chevron(bool expanded)
{
    return SymbolIcon::pixmap(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                              Theme::textMuted(), 10, qApp->devicePixelRatio());
}

} // namespace

// m_chevron is created only for expandable rows, and toggleExpanded returns early for the rest, so
// the last step can always reach the chevron.
HistoryRow::HistoryRow(const HistoryEntry &entry, bool expanded, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("historyRow"));
    m_stack->setContentsMargins(18, 10, 18, 10);
    m_stack->setSpacing(6);
    if (isExpandable())
        setCursor(Qt::PointingHandCursor);

    auto *main = new QHBoxLayout;
    main->setSpacing(12);
    auto *badge = new SymbolBadge(kindIcon(entry.kind), 28, 12, -1, this);
    badge->setObjectName(QStringLiteral("kindBadge"));
    badge->setColor(outcomeColor(entry.success), 0.15);
    main->addWidget(badge);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidedLabel(entry.title, Qt::ElideRight, this);
    title->setObjectName(QStringLiteral("entryTitle"));
    title->setFont(Theme::font(13, QFont::Medium));
    title->setColor(Theme::textPrimary());
    texts->addWidget(title);
    // Must come before setAccessibleName below, because accessibleText reads its texts from
    // m_meta's labels.
    m_meta = metaLine();
    texts->addWidget(m_meta);
    main->addLayout(texts, 1);

    if (isExpandable()) {
        m_chevron = new QLabel(this);
        m_chevron->setObjectName(QStringLiteral("chevron"));
        m_chevron->setFixedSize(22, 22);
        m_chevron->setAlignment(Qt::AlignCenter);
        m_chevron->setPixmap(chevron(false));
        DecorativeImage::mark(m_chevron);
        main->addWidget(m_chevron);
        // Only expandable rows take Tab focus; HistoryView looks for this policy when it gives the
        // keyboard back to a row after a rebuild.
        setFocusPolicy(Qt::TabFocus);
    }
    m_stack->addLayout(main);
    setAccessibleName(accessibleText());

    // Restores a row that was open before the list was rebuilt. It goes through toggleExpanded, so
    // the expansion is built now and expandedChanged is emitted before any outside connection can
    // exist.
    if (expanded)
        toggleExpanded();
}

QString HistoryRow::kindIcon(HistoryEntry::Kind kind)
{
    switch (kind) {
    case HistoryEntry::Kind::Uninstall:
        return QStringLiteral("trash.fill");
    case HistoryEntry::Kind::DuplicateDelete:
        return QStringLiteral("doc.on.doc.fill");
    case HistoryEntry::Kind::Cleanup:
        return QStringLiteral("sparkles");
    case HistoryEntry::Kind::Organize:
        return QStringLiteral("folder.badge.gearshape");
    case HistoryEntry::Kind::GhostClean:
        return QStringLiteral("ghost");
    case HistoryEntry::Kind::Undo:
        return QStringLiteral("arrow.uturn.backward");
    }
    // Reached only for a value outside the listed kinds, which gets an empty icon name.
    return {};
}

QString HistoryRow::morePathsText(qsizetype pathCount)
{
    // With 53 paths this gives "… and 3 more"; with 50 or fewer the result is empty and no extra
    // line is added.
    if (pathCount <= PathLinesShown)
        return {};
    return QStringLiteral("\u2026 and %1 more (capped at 200 in storage)").arg(pathCount - PathLinesShown);
}

QString HistoryRow::detailText(const QString &detail)
{
    // A detail lists one failure a line; whatever else breaks or hides text inside a line shows as its mark.
    QStringList lines = detail.split(u'\n');
    // Each line is mapped on its own and rejoined with '\n', so the line breaks between failures
    // survive.
    for (QString &line : lines)
        line = DisplayName::of(line);
    return lines.join(u'\n');
}

bool HistoryRow::isExpandable() const
{
    // A detail that holds an empty string still counts, because only its presence is tested.
    return !m_entry.paths.isEmpty() || m_entry.detail.has_value();
}

void HistoryRow::toggleExpanded()
{
    if (!isExpandable())
        return;
    // After the first open the expansion is kept, so later toggles only flip its visibility and
    // the chevron.
    m_expanded = !m_expanded;
    if (m_expanded && !m_expansion) {
        m_expansion = buildExpansion();
        m_stack->addWidget(m_expansion);
    }
    m_expansion->setVisible(m_expanded);
    m_chevron->setPixmap(chevron(m_expanded));
    Q_EMIT expandedChanged(m_expanded);
}

QStringList HistoryRow::metaTexts() const
{
    QStringList texts;
    // Only direct children are searched, so these are the meta line's own labels in the order they
    // were added.
    for (const QLabel *label : m_meta->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        texts.append(label->text());
    return texts;
}

QString HistoryRow::accessibleText() const
{
    QStringList parts{DisplayName::of(m_entry.title)};
    for (const QString &text : metaTexts()) {
        // The "·" separators carry nothing for a screen reader. For example, a failed Uninstall
        // gives "title, App Uninstalled, time, 1.2 MB, FAILED".
        if (text != QStringLiteral("\u00b7"))
            parts.append(text);
    }
    return parts.join(QStringLiteral(", "));
}

void HistoryRow::toggleAndSay()
{
    if (!isExpandable())
        return;
    toggleExpanded();
    // On opening, every line of the expansion is spoken as one message; on closing, only "Details
    // hidden".
    Announcement::say(this, m_expanded ? expansionTexts().join(u'\n') : QStringLiteral("Details hidden"));
}

QStringList HistoryRow::expansionTexts() const
{
    QStringList texts;
    if (!m_expanded || !m_expansion)
        return texts;
    // The search is recursive, so it reaches the path labels inside the path list. QLabel is
    // tested first, and path lines are passed through DisplayName::of, as the title is for the
    // accessible name.
    for (const QWidget *child : m_expansion->findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(child))
            texts.append(label->text());
        else if (const auto *line = qobject_cast<const ElidedLabel *>(child))
            texts.append(DisplayName::of(line->text()));
    }
    return texts;
}

void HistoryRow::mousePressEvent(QMouseEvent *event)
{
    // Taken, so the release comes back here wherever in the row the press landed.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void HistoryRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The toggle happens only if the button comes up inside the row, so a press dragged out of the
    // row and released elsewhere does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggleAndSay();
    QWidget::mouseReleaseEvent(event);
}

void HistoryRow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad flag is masked out so the keypad's Enter counts as a plain key; any real modifier
    // lets the key through untouched.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Right only opens and Left only closes; other keys, Tab included, go to the base class so
    // focus moves on as usual.
    if (plain
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter
            || (key == Qt::Key_Right && !m_expanded) || (key == Qt::Key_Left && m_expanded))) {
        toggleAndSay();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HistoryRow::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repaints so the focus ring appears or goes away.
    update();
}

void HistoryRow::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void HistoryRow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // Drawn after the base painting so the ring lies on top of the row's background.
    FocusRing::paint(painter, this, 6);
}

QWidget *HistoryRow::metaLine()
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("metaLine"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto add = [line, row](const QString &text, QFont::Weight weight, const QColor &color) {
        row->addWidget(SheetStyle::label(text, Theme::font(10, weight), color, line));
    };
    const QString dot = QStringLiteral("\u00b7");
    // Always present: the kind, a dot, and the local time in short format. Bytes appear only when
    // above zero, and "FAILED" only for a failed entry, each after its own dot.
    add(HistoryView::kindTitle(m_entry.kind), QFont::Medium, Theme::textFaint());
    add(dot, QFont::Normal, Theme::textFaint());
    add(DisplayLocale::current().toString(m_entry.timestamp.toLocalTime(), QLocale::ShortFormat), QFont::Normal,
        Theme::textFaint());
    if (m_entry.bytesAffected > 0) {
        add(dot, QFont::Normal, Theme::textFaint());
        add(formatBytes(m_entry.bytesAffected), QFont::Medium, Theme::textMuted());
    }
    if (!m_entry.success) {
        add(dot, QFont::Normal, Theme::textFaint());
        add(QStringLiteral("FAILED"), QFont::Bold, Theme::red());
    }
    // The stretch keeps the labels packed to the left edge.
    row->addStretch(1);
    return line;
}

QWidget *HistoryRow::buildExpansion()
{
    auto *expansion = new QWidget(this);
    expansion->setObjectName(QStringLiteral("expansion"));
    auto *stack = new QVBoxLayout(expansion);
    stack->setContentsMargins(40, 0, 0, 4);
    stack->setSpacing(6);

    // The detail sits on a rounded panel in the hover colour, selected by its object name in the
    // style sheet.
    if (m_entry.detail) {
        QLabel *detail =
            SheetStyle::wrappingLabel(detailText(*m_entry.detail), Theme::font(11), Theme::textSecondary(), expansion);
        detail->setObjectName(QStringLiteral("detail"));
        detail->setContentsMargins(12, 6, 12, 6);
        detail->setAttribute(Qt::WA_StyledBackground);
        detail->setStyleSheet(
            QStringLiteral("QLabel#detail { background: %1; border-radius: 5px; }").arg(Theme::hover().name()));
        stack->addWidget(detail);
    }
    if (!m_entry.paths.isEmpty()) {
        QFont headingFont = Theme::font(10, QFont::Bold);
        headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        // The heading counts every path, not only the lines shown: 120 paths give "Files (120)",
        // 50 path lines, then "… and 70 more".
        QLabel *heading = SheetStyle::label(QStringLiteral("Files (%1)").arg(m_entry.paths.size()), headingFont,
                                            Theme::textFaint(), expansion);
        heading->setObjectName(QStringLiteral("filesHeading"));
        heading->setContentsMargins(0, 2, 0, 0);
        stack->addWidget(heading);

        auto *list = new QWidget(expansion);
        list->setObjectName(QStringLiteral("pathList"));
        auto *lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        // mid takes all the paths when there are fewer than PathLinesShown.
        for (const QString &path : m_entry.paths.mid(0, PathLinesShown)) {
            // Paths are cut in the middle so both the start and the file name at the end stay
            // visible.
            auto *line = new ElidedLabel(path, Qt::ElideMiddle, list);
            line->setFont(Theme::monoFont10());
            line->setColor(Theme::textMuted());
            lines->addWidget(line);
        }
        const QString more = morePathsText(m_entry.paths.size());
        if (!more.isEmpty())
            lines->addWidget(SheetStyle::label(more, Theme::font(10), Theme::textFaint(), list));
        stack->addWidget(list);
    }
    return expansion;
}

#include "moc_HistoryRow.cpp"
