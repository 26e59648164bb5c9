/*
 * Turns a shown folder's children into treemap blocks and shows them under a count line. setFolder
 * keeps the children, sets the count and builds blocks with treemapCategories, which gives large
 * children their own blocks, gathers the rest into one and passes all to inflateSmallCategories.
 * The treemap gets the blocks only when they differ from those it shows. A tap maps a block back
 * to a child by name. The static helpers keep no state.
 */
#include "AnalyzerMapCard.h"

#include "dashboard/TreemapView.h"
#include "foundation/CardStyle.h"
#include "foundation/Labels.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

AnalyzerMapCard::AnalyzerMapCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("visualMapCard"));
    CardStyle::makeCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(Labels::sectionTitle(QStringLiteral("VISUAL MAP"), this));
    header->addStretch(1);
    m_count = Labels::text(QString(), Theme::font(11), Theme::textFaint(), this);
    m_count->setObjectName(QStringLiteral("mapCount"));
    header->addWidget(m_count);
    column->addLayout(header);
    m_treemap = new TreemapView(this);
    m_treemap->setFixedHeight(MapHeight);
    m_treemap->setCornerRadius(8);
    // The first child whose name equals the block's is reported; a block that matches no listed
    // child, such as the gathered one, reports nothing.
    m_treemap->setOnTap([this](const StorageCategory &block) {
        for (const FileEntry &child : std::as_const(m_children)) {
            if (child.name == block.name) {
                Q_EMIT childTapped(child);
                return;
            }
        }
    });
    column->addWidget(m_treemap);
}

void AnalyzerMapCard::setFolder(const QString &countText, const QList<FileEntry> &children, qint64 total,
                                qsizetype itemCount)
{
    // Kept for the tap lookup, which searches the last folder set.
    m_children = children;
    m_count->setText(countText);
    const QList<StorageCategory> blocks = treemapCategories(children, total, itemCount);
    // Rebuilt only when the blocks change, so a pointer resting on a tile keeps its highlight.
    const QList<StorageCategory> shown = m_treemap->categories();
    // Ids are new UUIDs on every build, so they stay out of the comparison; giving std::equal both
    // ranges makes a different block count a change too.
    const bool sameBlocks = std::equal(blocks.cbegin(), blocks.cend(), shown.cbegin(), shown.cend(),
                                       [](const StorageCategory &a, const StorageCategory &b) {
                                           return a.name == b.name && a.size == b.size && a.color == b.color
                                                  && a.shownSize == b.shownSize;
                                       });
    if (!sameBlocks)
        m_treemap->setCategories(blocks);
}

QList<StorageCategory> AnalyzerMapCard::treemapCategories(const QList<FileEntry> &children)
{
    // Nothing beyond the list: the listed children's own sum and number stand.
    return treemapCategories(children, 0, 0);
}

QList<StorageCategory> AnalyzerMapCard::treemapCategories(const QList<FileEntry> &children, qint64 total,
                                                          qsizetype itemCount)
{
    if (children.isEmpty())
        return {};
    // A folder cut to its largest children still holds the others: they belong in the gathered block.
    qint64 listed = 0;
    for (const FileEntry &child : children)
        listed += child.size;
    // The one-argument overload passes 0 and 0, so the listed sum and count take over; a given
    // total below the listed sum is raised to it.
    total = std::max(total, listed);
    itemCount = std::max(itemCount, children.size());
    // Children of zero bytes only give an empty map.
    if (total < 1)
        return {};
    const double threshold = BlockThreshold * double(total);
    QList<StorageCategory> blocks;
    qint64 kept = 0;
    for (const FileEntry &child : children) {
        // With 1,000 bytes the threshold is 20: children of 600 and 300 get blocks and one of 15
        // does not. Colours take consecutive palette slots by block index.
        if (double(child.size) >= threshold && blocks.size() < MaxBlocks) {
            blocks.append({QUuid::createUuid(), child.name, child.size,
                           colorHexString(Theme::chartColor(blocks.size())),
                           child.isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
                           {}});
            kept += child.size;
        }
    }
    // With 10 entries and two blocks kept, 8 go to the gathered block with the 100 bytes left; it
    // is left out when no bytes or no entries remain.
    const qsizetype left = itemCount - blocks.size();
    const qint64 rest = total - kept;
    if (rest > 0 && left > 0)
        blocks.append({QUuid::createUuid(), QString::number(left) + QStringLiteral(" others"), rest,
                       QString::fromLatin1(OthersColor), QStringLiteral("ellipsis"), {}});
    return inflateSmallCategories(blocks, InflateFraction);
}

QList<StorageCategory> AnalyzerMapCard::inflateSmallCategories(QList<StorageCategory> blocks, double fraction)
{
    if (blocks.isEmpty())
        return blocks;
    double total = 0;
    for (const StorageCategory &block : blocks)
        total += double(block.size);
    if (!(total > 0))
        return blocks;
    // Blocks of 900, 60 and 40 give a minimum of 50: 40 is raised to 50, the sum becomes 1,010,
    // and scaling by 1000/1010 gives 891, 59 and 49, each truncated, so the sum can end a little
    // under the total.
    const auto minimum = qint64(std::trunc(fraction * total));
    // Only the areas change: every label keeps showing the block's true size.
    const auto resized = [](const StorageCategory &block, qint64 area) {
        return StorageCategory{QUuid::createUuid(), block.name, area, block.color, block.icon, {},
                               block.shownSize.value_or(block.size)};
    };
    for (StorageCategory &block : blocks) {
        if (block.size < minimum)
            block = resized(block, minimum);
    }
    double newTotal = 0;
    for (const StorageCategory &block : blocks)
        newTotal += double(block.size);
    // Nothing raised means nothing to scale.
    if (newTotal > 0 && newTotal != total) {
        const double factor = total / newTotal;
        for (StorageCategory &block : blocks)
            block = resized(block, qint64(std::trunc(factor * double(block.size))));
    }
    return blocks;
}

QString AnalyzerMapCard::colorHexString(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("58a6ff");
    const QColor rgb = color.toRgb();
    // Components are truncated, not rounded, after scaling from 0–1 to 0–255.
    const auto component = [](float value) { return int(std::trunc(double(value) * 255)); };
    return QString::asprintf("%02x%02x%02x", component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF()));
}

#include "moc_AnalyzerMapCard.cpp"
