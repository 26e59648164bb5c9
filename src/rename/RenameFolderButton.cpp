/*
 * A clickable folder picker row that paints its own rounded frame and folder symbol, and lays out
 * two child labels: the elided folder name and a faint entry count. setFolder switches between
 * three states: the empty-name prompt, a pending count shown as an ellipsis, and a numeric count.
 * It keeps the accessible name in step with what is shown. The focus handlers set m_focusRing,
 * which paintEvent reads to pick the border colour, so the ring appears only after keyboard focus.
 */
#include "RenameFolderButton.h"

#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"
#include "rename/RenameWidgets.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int IconSize = 14;
}

RenameFolderButton::RenameFolderButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_name(new ElidedLabel(QString(), Qt::ElideRight, this))
    , m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("folderPicker"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    // The symbol is painted, not a child label: inside a button it would read as an unnamed image.
    row->addSpacing(IconSize + row->spacing());
    m_name->setFont(Theme::font(12, QFont::Medium));
    row->addWidget(m_name, 1);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Theme::font(11));
    RenameWidgets::setTextColor(m_count, Theme::textFaint());
    row->addWidget(m_count);
    // Both labels let mouse events through to the button, so a click or hover on the text still
    // presses the button and still counts for underMouse() in paintEvent.
    for (QWidget *child : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_count)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts in the no-folder state, so the labels and the accessible name are set before the
    // first show.
    setFolder(QString(), 0);
}

void RenameFolderButton::setFolder(const QString &name, qsizetype entries)
{
    if (name.isEmpty()) {
        m_name->setText(QStringLiteral("Choose Folder..."));
        m_name->setColor(Theme::blue());
        m_count->clear();
        m_count->hide();
        setAccessibleName(QStringLiteral("Choose Folder..."));
        return;
    }
    m_name->setText(name);
    m_name->setColor(Theme::textPrimary());
    m_count->show();
    // NotListed (-1) means the count is not known yet: the count label shows an ellipsis instead
    // of a number.
    if (entries == NotListed) {
        m_count->setText(QStringLiteral("…"));
        setAccessibleName(
                QStringLiteral("Folder %1, listed when the run ends. Choose another folder").arg(DisplayName::of(name)));
        return;
    }
    // For example, entries = 3 gives "3 files".
    m_count->setText(QStringLiteral("%1 files").arg(entries));
    setAccessibleName(
            QStringLiteral("Folder %1, %2 files. Choose another folder").arg(DisplayName::of(name)).arg(entries));
}

QString RenameFolderButton::shownName() const
{
    return m_name->text();
}

QString RenameFolderButton::countText() const
{
    return m_count->text();
}

QSize RenameFolderButton::sizeHint() const
{
    // The height is the larger of the name font's line height and the 14-pixel symbol, plus 24 for
    // the 12-pixel top and bottom margins; a 16-pixel line gives 40. The Expanding policy lets the
    // 200 width grow.
    return QSize(200, std::max(QFontMetrics(Theme::font(12, QFont::Medium)).height(), 14) + 24);
}

void RenameFolderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_focusRing ? Theme::blue() : Theme::border(), 1));
    painter.setBrush(underMouse() || isDown() ? Theme::hover() : Theme::background());
    // The half-pixel inset keeps the 1-pixel antialiased stroke inside the widget, so no edge is
    // clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The symbol sits at the 12-pixel left margin and is centred vertically; a 40-pixel-high
    // button puts it at y = 13.
    painter.drawPixmap(QPoint(12, (height() - IconSize) / 2),
                       SymbolIcon::pixmap(QStringLiteral("folder.badge.plus"), Theme::blue(), IconSize,
                                          devicePixelRatioF()));
}

void RenameFolderButton::focusInEvent(QFocusEvent *event)
{
    // The ring marks focus reached from the keyboard, not the focus a page takes when it opens.
    const Qt::FocusReason reason = event->reason();
    // A mouse click, a popup or a window activation gives no ring; only Tab, Backtab and shortcut
    // focus do.
    m_focusRing = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void RenameFolderButton::focusOutEvent(QFocusEvent *event)
{
    // Losing focus for any reason clears the ring, so it never lingers on an unfocused button.
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

#include "moc_RenameFolderButton.cpp"
