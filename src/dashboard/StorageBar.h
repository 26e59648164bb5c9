#pragma once

// The storage card's bar: one segment per category that takes more than 0.5 % of the volume, then the
// used space no category accounts for ("System & Other"), then the free space; each at least 4 pixels
// wide, none scaled to make room for the others (what passes the right edge is cut off). Category and
// System & Other segments are buttons; stand-in categories are drawn dim and do nothing. GUI thread.

#include "foundation/DiskUsage.h"
#include "foundation/StorageCategory.h"

#include <QList>
#include <QWidget>

class PillButton;

class StorageBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Height = 14;
    static constexpr qreal Gap = 1.5;
    static constexpr qreal MinimumWidth = 4;
    static constexpr double VisibleShare = 0.005;

    enum class Kind { Category, SystemAndOther, Available };
    struct Segment {
        Kind kind;
        qsizetype category = -1; // index into the sorted categories
        qreal width = 0;
        bool operator==(const Segment &other) const = default;
    };

    explicit StorageBar(QWidget *parent = nullptr);

    // categories largest first; placeholders: stand-in rows, which leave no System & Other.
    void setData(const QList<StorageCategory> &categories, const DiskUsage &disk, bool placeholders);
    QList<Segment> segments() const { return m_segments; }
    QList<PillButton *> buttons() const { return m_buttons; }

    // Largest first, equal sizes in their given order.
    static QList<StorageCategory> sorted(QList<StorageCategory> categories);
    // Used bytes that no category accounts for; never below 0, never wraps.
    static qint64 systemAndOtherBytes(const QList<StorageCategory> &categories, const DiskUsage &disk);
    static QList<Segment> layout(const QList<StorageCategory> &sortedCategories, const DiskUsage &disk, qreal width,
                                 bool placeholders);

Q_SIGNALS:
    void categoryClicked(const StorageCategory &category);
    void systemAndOtherClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void place();

    QList<StorageCategory> m_categories;
    DiskUsage m_disk;
    bool m_placeholders = false;
    QList<Segment> m_segments;
    QList<PillButton *> m_buttons;
};
