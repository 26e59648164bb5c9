/*
 * Builds one duplicate-group row as a QAbstractButton holding a kind tile, the first copy's name,
 * the "N copies · X recoverable" line and a Reveal pill. Every way of activating the row funnels
 * into menuRequested: a click, Return or Enter, a menu key, or a context-menu event. The Reveal
 * pill is the one separate path, and it emits revealRequested. The row paints only its focus ring,
 * and its child widgets draw the rest.
 */
#include "DuplicateRow.h"

#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FocusRing.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/ListKeys.h"
#include "foundation/PillButton.h"
#include "foundation/SymbolBadge.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

DuplicateRow::DuplicateRow(const DuplicateFileGroup &group, QWidget *parent)
    : QAbstractButton(parent)
    , m_group(group)
    , m_reveal(new PillButton(QStringLiteral("Reveal"), this))
{
    // TabFocus lets only Tab give the row focus, so a mouse click never moves the keyboard onto
    // it.
    setFocusPolicy(Qt::TabFocus);
    // Screen readers hear the same title and detail that the labels show, joined by a comma, for
    // example "report.pdf, 3 copies · 2.0 MB recoverable".
    setAccessibleName(DisplayName::of(titleText(group)) + QStringLiteral(", ") + detailText(group));
    setAccessibleDescription(QStringLiteral("Opens the menu of its copies"));
    // Pressed, as by a screen reader's press action: its menu, where the keyboard goes on.
    connect(this, &QAbstractButton::clicked, this,
            [this] { Q_EMIT menuRequested(mapToGlobal(rect().center()), true); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto *tile = new SymbolBadge(group.fileKindIcon(), 36, 15, 8, this);
    tile->setColor(Theme::textMuted(), 0.15);
    row->addWidget(tile);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new ElidedLabel(DisplayName::of(titleText(group)), Qt::ElideMiddle, this);
    name->setFont(Theme::font(13, QFont::Medium));
    name->setColor(Theme::textPrimary());
    texts->addWidget(name);
    texts->addWidget(Labels::text(detailText(group), Theme::font(11), Theme::red(), this));
    row->addLayout(texts, 1);

    m_reveal->setObjectName(QStringLiteral("revealFirstCopy"));
    m_reveal->setParts({{QStringLiteral("arrow.up.right.square"), 10, 0}, {}});
    m_reveal->setFont(Theme::font(11, QFont::Medium));
    m_reveal->setForeground(Theme::textSecondary());
    m_reveal->setBackground(Theme::raised());
    m_reveal->setBorder(Theme::border());
    m_reveal->setPadding(QMargins(10, 4, 10, 4));
    m_reveal->setCornerRadius(4);
    m_reveal->setFocusPolicy(Qt::TabFocus);
    m_reveal->setToolTip(QStringLiteral("Show first copy in ") + PlatformText::fileManagerName());
    m_reveal->setAccessibleName(m_reveal->toolTip());
    // Nothing to show for a group without files.
    m_reveal->setEnabled(!group.files.isEmpty());
    connect(m_reveal, &PillButton::clicked, this, &DuplicateRow::revealRequested);
    row->addWidget(m_reveal);
}

QString DuplicateRow::titleText(const DuplicateFileGroup &group)
{
    // The name comes only from the first file; the other copies' names never reach the row's text.
    return group.files.isEmpty() ? QStringLiteral("Unknown") : group.files.first().name;
}

qint64 DuplicateRow::recoverableBytes(const DuplicateFileGroup &group)
{
    // Delegates to the group so the row and any other user of wastedBytes report the same figure.
    return group.wastedBytes();
}

QString DuplicateRow::detailText(const DuplicateFileGroup &group)
{
    // The count is files.size(), so it includes the copy that would be kept.
    return QString::number(group.files.size()) + QStringLiteral(" copies · ") + formatBytes(recoverableBytes(group))
        + QStringLiteral(" recoverable");
}

void DuplicateRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Nothing else is drawn here; the tile, labels and pill paint themselves as children.
    FocusRing::paint(painter, this, 6);
}

void DuplicateRow::keyPressEvent(QKeyEvent *event)
{
    // ListKeys decides which keys mean Menu, so the row shares the menu keys that lists use.
    if (ListKeys::command(event) == ListKeys::Command::Menu) {
        Q_EMIT menuRequested(mapToGlobal(rect().center()), true);
        return;
    }
    // QAbstractButton clicks only on Space by default, so Return and Enter are routed through
    // click(), which reaches menuRequested through the clicked connection.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DuplicateRow::contextMenuEvent(QContextMenuEvent *event)
{
    // A keyboard-raised context menu has no pointer position worth using, so it opens at the row's
    // centre and is flagged fromKeyboard; a mouse menu opens at the cursor.
    const bool keyboard = event->reason() != QContextMenuEvent::Mouse;
    Q_EMIT menuRequested(keyboard ? mapToGlobal(rect().center()) : event->globalPos(), keyboard);
}

#include "moc_DuplicateRow.cpp"
