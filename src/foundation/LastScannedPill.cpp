/*
 * Holds a scan date, a cache lifetime and a "now" given by the owner. Each setter stores its value
 * and calls refresh(), which recomputes the tooltip, accessible name, visibility, size and
 * painting. The shown text depends on remaining = lifetime − (now − date): while it is above zero
 * the pill reads "Cached" and an age, otherwise "Stale". applyVisibility() hides the pill without
 * a date and shows it again once a date arrives and it has a parent.
 */
#include "LastScannedPill.h"

#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

LastScannedPill::LastScannedPill(QWidget *parent)
    : QWidget(parent)
    , m_now(QDateTime::currentDateTimeUtc())
{
    setFont(Theme::font(TextPixelSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // There is no date yet, so this first refresh hides the pill and records that the hide was its
    // own.
    refresh();
}

void LastScannedPill::setDate(const std::optional<QDateTime> &date)
{
    m_date = date;
    refresh();
}

void LastScannedPill::setCacheLifetime(double seconds)
{
    m_cacheLifetime = seconds;
    refresh();
}

void LastScannedPill::setNow(const QDateTime &now)
{
    m_now = now;
    refresh();
}

// Sets all three values with a single refresh.
void LastScannedPill::setValues(const std::optional<QDateTime> &date, double cacheLifetimeSeconds,
                                const QDateTime &now)
{
    m_date = date;
    m_cacheLifetime = cacheLifetimeSeconds;
    m_now = now;
    refresh();
}

QString LastScannedPill::relativeAgeText(const QDateTime &date, const QDateTime &now)
{
    // Whole seconds, truncated toward zero; a date in the future reads "just now".
    const qint64 s = date.msecsTo(now) / 1000;
    // Examples: 3 s gives "just now", 125 s gives "2 min ago", 90000 s gives "1 day ago", 200000 s
    // gives "2 days ago".
    if (s < 5)
        return QStringLiteral("just now");
    if (s < 60)
        return QString::number(s) + QStringLiteral(" sec ago");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral(" min ago");
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral(" hr ago");
    return QString::number(s / 86400) + (s < 172800 ? QStringLiteral(" day") : QStringLiteral(" days"))
        + QStringLiteral(" ago");
}

double LastScannedPill::ageSeconds() const
{
    // Fractional seconds, so the countdown is not truncated twice; 0 without a date.
    return m_date ? double(m_date->msecsTo(m_now)) / 1000.0 : 0.0;
}

double LastScannedPill::remainingSeconds() const
{
    // Clamped at zero: a lifetime of 300 s and an age of 420 s give 0, which reads as stale.
    return std::max(0.0, m_cacheLifetime - ageSeconds());
}

QString LastScannedPill::text() const
{
    if (!m_date)
        return {};
    if (remainingSeconds() > 0)
        return QStringLiteral("Cached \u00b7 ") + relativeAgeText(*m_date, m_now);
    return QStringLiteral("Stale \u00b7 refreshing soon");
}

QString LastScannedPill::helpText() const
{
    if (!m_date)
        return {};
    const double remaining = remainingSeconds();
    if (remaining <= 0)
        return QStringLiteral("Cache expired \u2014 next view will re-scan automatically.");
    // For example, 125.7 s remaining reads "2 min 5 sec".
    const qint64 minutes = qint64(std::trunc(remaining / 60));
    const qint64 seconds = qint64(std::trunc(std::fmod(remaining, 60)));
    return QStringLiteral("Last scanned %1. Auto-refresh in %2 min %3 sec, or click Refresh to update now.")
        .arg(relativeAgeText(*m_date, m_now))
        .arg(minutes)
        .arg(seconds);
}

void LastScannedPill::refresh()
{
    setToolTip(helpText());
    setAccessibleName(text());
    applyVisibility();
    // The size hint follows the text's width, so the layout has to ask again.
    updateGeometry();
    update();
}

void LastScannedPill::applyVisibility()
{
    // Only a hide of our own is undone: the owner may have hidden the pill for reasons of its own. A pill
    // without a parent is never shown here, or it would open as a window.
    if (!m_date) {
        hide();
        m_hiddenWithoutDate = true;
    } else if (m_hiddenWithoutDate && parentWidget()) {
        m_hiddenWithoutDate = false;
        show();
    }
}

bool LastScannedPill::event(QEvent *event)
{
    // After a parent change, a pill that was made without a parent and later given a date can now
    // be shown.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        applyVisibility();
    return handled;
}

QSize LastScannedPill::sizeHint() const
{
    if (!m_date)
        return {0, 0};
    const QFontMetrics metrics(font());
    // Width is the symbol, the gap and the text's advance; height is the taller of the symbol and
    // a line of text.
    return {SymbolSize + Spacing + metrics.horizontalAdvance(text()), std::max(SymbolSize, metrics.height())};
}

QSize LastScannedPill::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never clips the text.
    return sizeHint();
}

void LastScannedPill::paintEvent(QPaintEvent *)
{
    if (!m_date)
        return;
    QPainter painter(this);
    const QColor color = Theme::textFaint();
    // The symbol sits at the left, centred vertically.
    const QRect symbol(0, (height() - SymbolSize) / 2, SymbolSize, SymbolSize);
    SymbolIcon::icon(QStringLiteral("clock"), color).paint(&painter, symbol);
    painter.setPen(color);
    painter.setFont(font());
    // The text starts after the symbol and the gap, matching the width counted in sizeHint().
    painter.drawText(rect().adjusted(SymbolSize + Spacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

#include "moc_LastScannedPill.cpp"
