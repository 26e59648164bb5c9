/*
 * Draws one row of the largest-directories list as a button. The row paints its own symbol, and
 * its name and path are elided labels that let the mouse through to it. An undimmed row adds a
 * reveal arrow, its formatted size and a SizeBar whose fill is the entry's size over the largest
 * size given, clamped to 0–1 when the row is built. A dimmed row is disabled, draws faded colours
 * and leaves out the size, arrow and bar. Return and Enter click the row; the Menu key and a
 * context-menu event both emit menuRequested with a global point.
 */
#include "DirectoryRow.h"

#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FocusRing.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/ListKeys.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Alpha given to a dimmed row's symbol and text colours.
constexpr qreal DimOpacity = 0.4;
constexpr int SymbolSize = 14;
// Left inset of the symbol, used by both the layout's left margin and paintEvent, so the painted
// symbol sits in the space the layout reserves for it.
constexpr int SymbolLeft = 4;

QColor dim(QColor color, bool dimmed)
{
    if (dimmed)
        color.setAlphaF(DimOpacity);
    return color;
}

// The 60 × 4 bar: a track and the row's share of the largest item.
class SizeBar : public QWidget
{
public:
    SizeBar(double fraction, const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_fraction(fraction)
        , m_color(color)
    {
        setFixedSize(DirectoryRow::BarWidth, 4);
        // Clicks on the bar fall through to the row beneath, so they still drill in.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::raised());
        // The track spans the full width and the fill covers its left share: a fraction of 0.25 on
        // the 60-pixel bar fills 15 pixels.
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 2, 2);
    }

private:
    double m_fraction;
    QColor m_color;
};

} // namespace

DirectoryRow::DirectoryRow(const LargeDirectory &entry, const QColor &color, qint64 largest, bool dimmed,
                           QWidget *parent)
    : QAbstractButton(parent)
    , m_entry(entry)
    , m_dimmed(dimmed)
    , m_fraction(largest >= 1 ? std::clamp(double(entry.size) / double(largest), 0.0, 1.0) : 0.0)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Disabled, a dimmed row gets no clicks and no keyboard focus, and paintEvent skips its hover
    // fill.
    setEnabled(!dimmed);
    const QString spoken = DisplayName::of(entry.name);
    // A dimmed row shows no size, so its spoken name carries none.
    setAccessibleName(dimmed ? spoken : spoken + QStringLiteral(", ") + formatBytes(entry.size));
    setAccessibleDescription(DisplayName::of(entry.path));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(SymbolLeft, 6, 4, 6);
    row->setSpacing(12);
    // Painted by the row: a child image would be one more, unnamed, stop inside the button for a screen reader.
    m_symbol = SymbolIcon::pixmap(iconName(entry), dim(color, dimmed), SymbolSize, devicePixelRatioF());
    // Reserves the symbol's width plus one spacing gap, so the labels start where they would after
    // a real child image.
    row->addSpacing(SymbolSize + row->spacing());

    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // A name holding a line break stays one line, the break shown as a mark.
    auto *name = new ElidedLabel(DisplayName::of(entry.name), Qt::ElideRight, this);
    name->setFont(Theme::font(13, QFont::Medium));
    name->setColor(dim(Theme::textPrimary(), dimmed));
    // The labels let the mouse through so hover and clicks land on the row button.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    names->addWidget(name);
    auto *path = new ElidedLabel(DisplayName::of(entry.path), Qt::ElideMiddle, this);
    path->setFont(Theme::font(9));
    path->setColor(dim(Theme::textFaint(), dimmed));
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    names->addWidget(path);
    row->addLayout(names, 1);

    if (!dimmed) {
        // Only an undimmed row gets the reveal arrow, the size and the bar; a dimmed row's layout
        // ends at its labels.
        m_reveal = new PillButton(QString(), this);
        m_reveal->setParts({{QStringLiteral("arrow.up.right.square"), 10, 0}});
        QColor arrow = Theme::blue();
        arrow.setAlphaF(0.6f);
        m_reveal->setForeground(arrow);
        m_reveal->setFocusPolicy(Qt::TabFocus);
        m_reveal->setToolTip(QStringLiteral("Reveal in ") + PlatformText::fileManagerName());
        // The tooltip, with the platform's file manager name, doubles as the spoken name of the
        // icon-only button.
        m_reveal->setAccessibleName(m_reveal->toolTip());
        connect(m_reveal, &PillButton::clicked, this, &DirectoryRow::revealRequested);
        row->addWidget(m_reveal);

        auto *sizes = new QVBoxLayout;
        sizes->setSpacing(4);
        auto *size = Labels::text(formatBytes(entry.size), Theme::font(13, QFont::DemiBold), Theme::textPrimary(), this);
        size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sizes->addWidget(size, 0, Qt::AlignRight);
        sizes->addWidget(new SizeBar(m_fraction, color, this), 0, Qt::AlignRight);
        row->addLayout(sizes);
    }
}

QString DirectoryRow::iconName(const LargeDirectory &entry)
{
    // Only a path ending in ".app", compared case-sensitively, gets the app symbol; every other
    // path gets the folder.
    return entry.path.endsWith(QStringLiteral(".app")) ? QStringLiteral("app.fill") : QStringLiteral("folder.fill");
}

void DirectoryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover fill only for an enabled row under the mouse; WA_Hover, set in the constructor, makes
    // the row repaint as the mouse enters and leaves.
    if (isEnabled() && underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::hover());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // The pixmap's size is in device pixels; dividing by its ratio gives the logical size, so at
    // ratio 2 a 28-pixel image is centred as 14.
    const QSizeF symbol = QSizeF(m_symbol.size()) / m_symbol.devicePixelRatio();
    painter.drawPixmap(QPointF(SymbolLeft, (height() - symbol.height()) / 2), m_symbol);
    // The focus ring is painted last so it lies over the hover fill and the symbol.
    FocusRing::paint(painter, this, 6);
}

void DirectoryRow::keyPressEvent(QKeyEvent *event)
{
    if (ListKeys::command(event) == ListKeys::Command::Menu) {
        // A key press has no pointer position, so the menu opens at the row's centre.
        Q_EMIT menuRequested(mapToGlobal(rect().center()));
        return;
    }
    // Return and Enter click the row as well; every other key goes to the base button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DirectoryRow::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT menuRequested(event->globalPos());
}

#include "moc_DirectoryRow.cpp"
