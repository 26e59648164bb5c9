/*
 * Turns sorted categories and a disk's usage into bar segments and shows them. layout() gives each
 * segment its kind and width, and rebuild() replaces the buttons for category and System & Other
 * segments. place() and paintEvent then walk the segments left to right: the first positions those
 * buttons, the second draws free space and dimmed categories. Buttons pair with segments by order,
 * and a resize keeps that pairing, because the kinds depend only on the data.
 */
#include "StorageBar.h"

#include "foundation/Color.h"
#include "foundation/FormatBytes.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

namespace {

constexpr qreal SegmentRadius = 3;
constexpr qreal BarRadius = 4;
constexpr qreal PlaceholderOpacity = 0.35;

// The width is proportional and raised to MinimumWidth: at 400 px, 250 bytes of 1000 give 100 and
// 1 byte gives 0.4, drawn as 4. Callers check that total is at least 1 first.
qreal widthFor(qint64 bytes, qint64 total, qreal width)
{
    return std::max(double(bytes) / double(total) * width, StorageBar::MinimumWidth);
}

} // namespace

StorageBar::StorageBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(Height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Storage bar"));
}

QList<StorageCategory> StorageBar::sorted(QList<StorageCategory> categories)
{
    std::stable_sort(categories.begin(), categories.end(),
                     [](const StorageCategory &a, const StorageCategory &b) { return a.size > b.size; });
    return categories;
}

qint64 StorageBar::systemAndOtherBytes(const QList<StorageCategory> &categories, const DiskUsage &disk)
{
    qint64 categorised = 0;
    for (const StorageCategory &category : categories) {
        // Negative sizes count as 0. The sum saturates at the qint64 maximum instead of wrapping,
        // and the result is then 0.
        const qint64 size = std::max<qint64>(category.size, 0);
        categorised = size > std::numeric_limits<qint64>::max() - categorised ? std::numeric_limits<qint64>::max()
                                                                              : categorised + size;
    }
    // Every category is summed, including those too small for a segment: used 700 with categories
    // of 300 and 200 gives 200, and used below the sum gives 0.
    return disk.used > categorised ? disk.used - categorised : 0;
}

QList<StorageBar::Segment> StorageBar::layout(const QList<StorageCategory> &sortedCategories, const DiskUsage &disk,
                                              qreal width, bool placeholders)
{
    QList<Segment> segments;
    // A total below 1 would divide by zero, so the bar then holds only a minimal free-space
    // segment.
    if (disk.total >= 1) {
        for (qsizetype i = 0; i < sortedCategories.size(); ++i) {
            const double share = double(sortedCategories.at(i).size) / double(disk.total);
            // The share must be strictly above 0.5 %: on a 1000-byte disk a 5-byte category is
            // left out and a 6-byte one is kept.
            if (share > VisibleShare)
                segments.append({Kind::Category, i, widthFor(sortedCategories.at(i).size, disk.total, width)});
        }
        const qint64 other = placeholders ? 0 : systemAndOtherBytes(sortedCategories, disk);
        if (other >= 1)
            segments.append({Kind::SystemAndOther, -1, widthFor(other, disk.total, width)});
        segments.append({Kind::Available, -1, widthFor(std::max<qint64>(disk.available, 0), disk.total, width)});
    } else {
        segments.append({Kind::Available, -1, MinimumWidth});
    }
    return segments;
}

void StorageBar::setData(const QList<StorageCategory> &categories, const DiskUsage &disk, bool placeholders)
{
    m_categories = sorted(categories);
    m_disk = disk;
    m_placeholders = placeholders;
    setToolTip(QStringLiteral("Available: ") + formatBytes(disk.available));
    setAccessibleDescription(toolTip());
    rebuild();
}

void StorageBar::rebuild()
{
    // The old buttons are deleted first; otherwise each setData() would stack a new set on top of
    // the old one.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_segments = layout(m_categories, m_disk, width(), m_placeholders);
    if (!m_placeholders) {
        for (const Segment &segment : std::as_const(m_segments)) {
            if (segment.kind == Kind::Available)
                continue;
            auto *button = new PillButton(QString(), this);
            button->setCornerRadius(SegmentRadius);
            button->setFocusPolicy(Qt::TabFocus);
            button->setCursor(Qt::PointingHandCursor);
            if (segment.kind == Kind::Category) {
                // The category is copied so the click lambda below still emits this category after
                // later setData() calls.
                const StorageCategory category = m_categories.at(segment.category);
                const QString text = category.name + QStringLiteral(": ") + formatBytes(category.size);
                button->setBackground(Color::fromHex(category.color));
                button->setToolTip(text + QStringLiteral(" — click to open"));
                button->setAccessibleName(text);
                connect(button, &PillButton::clicked, this, [this, category] { Q_EMIT categoryClicked(category); });
            } else {
                const QString bytes = formatBytes(systemAndOtherBytes(m_categories, m_disk));
                button->setBackground(Theme::textMuted());
                button->setToolTip(QStringLiteral("System & Other: ") + bytes + QStringLiteral(" — click to explore"));
                button->setAccessibleName(QStringLiteral("System and other: ") + bytes);
                connect(button, &PillButton::clicked, this, &StorageBar::systemAndOtherClicked);
            }
            button->show();
            m_buttons.append(button);
        }
    }
    place();
    update();
}

void StorageBar::place()
{
    m_segments = layout(m_categories, m_disk, width(), m_placeholders);
    qreal x = 0;
    qsizetype button = 0;
    for (const Segment &segment : std::as_const(m_segments)) {
        // Buttons were created in segment order with Available skipped, so the n-th non-Available
        // segment gets the n-th button. With placeholders there are no buttons.
        if (segment.kind != Kind::Available && !m_placeholders && button < m_buttons.size())
            m_buttons.at(button++)->setGeometry(QRectF(x, 0, segment.width, Height).toAlignedRect());
        // Every segment, Available included, advances x by its width plus Gap.
        x += segment.width + Gap;
    }
}

void StorageBar::resizeEvent(QResizeEvent *)
{
    place();
}

void StorageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), BarRadius, BarRadius);
    // Clipping to the bar's rounded outline trims its ends and whatever runs past the right edge.
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    qreal x = 0;
    for (const Segment &segment : std::as_const(m_segments)) {
        const QRectF area(x, 0, segment.width, Height);
        x += segment.width + Gap;
        if (segment.kind == Kind::Available) {
            painter.setBrush(Theme::raised());
        } else if (m_placeholders && segment.kind == Kind::Category) {
            QColor color = Color::fromHex(m_categories.at(segment.category).color);
            color.setAlphaF(PlaceholderOpacity);
            painter.setBrush(color);
        } else {
            continue; // a button draws itself
        }
        painter.drawRoundedRect(area, SegmentRadius, SegmentRadius);
    }
}

#include "moc_StorageBar.cpp"
