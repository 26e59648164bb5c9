/*
 * Builds the detail view of one ghost group from the snapshot passed in. It shows a header, a
 * stats card, a size-by-category card, the file list with a Select All/None pill, and the Remove
 * button. The pane keeps no state of its own. Every tick, toggle and removal is sent to the
 * service or controller by the group's id. Labels, colours and enabled states are read once, at
 * construction, so they show the group only as it was passed.
 */
#include "GhostDetailPane.h"

#include "apps/AppFileGroups.h"
#include "apps/AppListFilter.h"
#include "apps/AppManagerController.h"
#include "apps/AppManagerWidgets.h"
#include "apps/SaturatingSum.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/SymbolBadge.h"
#include "foundation/Theme.h"
#include "platform/FileViewer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Puts a bold orange figure above a faint caption, both centred in a margin-free column parented
// to the cell.
QWidget *statCell(const QString &value, const QString &label, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel *number = Labels::text(value, Theme::font(16, QFont::Bold), Theme::orange(), cell);
    number->setAlignment(Qt::AlignCenter);
    QLabel *caption = Labels::text(label, Theme::font(10), Theme::textFaint(), cell);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(number);
    layout->addWidget(caption);
    return cell;
}

} // namespace

// Counts and sums only the ticked files, saturating instead of wrapping. Ticked files of 1024 and
// 3072 bytes give count 2 and formatBytes(4096).
QString GhostDetailPane::removeText(const GhostApp &ghost)
{
    qint64 count = 0;
    qint64 bytes = 0;
    for (const AssociatedFile &file : ghost.files) {
        if (file.selected) {
            ++count;
            bytes = saturatingAdd(bytes, file.size);
        }
    }
    return QStringLiteral("Remove %1 files (%2)").arg(count).arg(formatBytes(bytes));
}

GhostDetailPane::GhostDetailPane(const GhostApp &ghost, AppManagerController &controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ghostDetailPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    // The lambdas below capture this reference, so they rely on the controller's service outliving
    // the pane. The id is copied because the ghost argument is only a reference.
    AppService &service = controller.service();
    const QUuid ghostId = ghost.id;

    auto *badge = new SymbolBadge(QStringLiteral("ghost"), 64, 28, -1, this);
    badge->setColor(Theme::orange(), 0.15);
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel *name = Labels::text(DisplayName::of(ghost.inferredName), Theme::font(18, QFont::Bold), Theme::textPrimary(), this);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    layout->addWidget(name);
    QLabel *bundle = Labels::text(DisplayName::of(ghost.bundleID), Theme::monoFont11(), Theme::textFaint(), this);
    bundle->setAlignment(Qt::AlignCenter);
    bundle->setWordWrap(true);
    layout->addWidget(bundle);

    // Computed once and shared by the stats card and the size card, so both show the same figures.
    const QStringList categories = ghost.sortedCategories();
    const qint64 total = ghost.totalSize();
    QVBoxLayout *statsBox = nullptr;
    QFrame *stats = AppManagerWidgets::card(this, 0, 0, &statsBox);
    auto *statsRow = new QHBoxLayout;
    statsRow->setContentsMargins(16, 10, 16, 10);
    statsRow->setSpacing(16);
    statsRow->addWidget(statCell(QString::number(ghost.files.size()), QStringLiteral("Files"), stats));
    statsRow->addWidget(statCell(QString::number(categories.size()), QStringLiteral("Categories"), stats));
    statsRow->addWidget(statCell(formatBytes(total), QStringLiteral("Total"), stats));
    statsBox->addLayout(statsRow);
    layout->addWidget(stats, 0, Qt::AlignHCenter);

    QVBoxLayout *sizes = nullptr;
    QFrame *sizeCard = AppManagerWidgets::card(this, 16, 12, &sizes);
    sizes->addWidget(AppManagerWidgets::sectionTitle(QStringLiteral("SIZE BY CATEGORY"), sizeCard));
    // Each category rescans all files through filesInCategory, so the work grows with categories
    // times files. The sums saturate like the total.
    for (const QString &category : categories) {
        qint64 bytes = 0;
        for (const AssociatedFile &file : ghost.filesInCategory(category))
            bytes = saturatingAdd(bytes, file.size);
        // The whole passed for each row is at least 1, so a group whose files add up to zero bytes
        // still passes a positive whole.
        sizes->addWidget(AppManagerWidgets::sizeRow(AppListFilter::categoryIcon(category),
                                                    AppListFilter::categoryColor(category), category, bytes,
                                                    qMax<qint64>(1, total), sizeCard));
    }
    sizes->addWidget(AppManagerWidgets::divider(sizeCard));
    sizes->addWidget(AppManagerWidgets::totalRow(total, Theme::orange(), sizeCard));
    layout->addWidget(sizeCard);

    auto *filesHeader = new QHBoxLayout;
    filesHeader->addWidget(AppManagerWidgets::sectionTitle(QStringLiteral("FILES"), this));
    filesHeader->addStretch(1);
    // all_of is true for a group with no files, so an empty group shows "Select None". The click
    // only hands the id to toggleAllGhostFiles, which decides what to tick.
    const bool allTicked
        = std::all_of(ghost.files.cbegin(), ghost.files.cend(), [](const AssociatedFile &file) { return file.selected; });
    PillButton *toggleAll = AppManagerWidgets::pill(allTicked ? QStringLiteral("Select None") : QStringLiteral("Select All"),
                                                    QString(), 10, Theme::blue(), Qt::transparent, this);
    toggleAll->setObjectName(QStringLiteral("toggleAllFiles"));
    connect(toggleAll, &QAbstractButton::clicked, this, [&service, ghostId] { service.toggleAllGhostFiles(ghostId); });
    filesHeader->addWidget(toggleAll);
    layout->addLayout(filesHeader);

    // File and category ticks go to the service by id. A reveal opens the file viewer on that
    // single path.
    auto *files = new AppFileGroups(ghost.files, this);
    connect(files, &AppFileGroups::fileToggled, this,
            [&service, ghostId](const QUuid &fileId) { service.toggleGhostFile(ghostId, fileId); });
    connect(files, &AppFileGroups::categoryToggled, this,
            [&service, ghostId](const QString &category) { service.toggleGhostCategory(ghostId, category); });
    connect(files, &AppFileGroups::revealRequested, this,
            [](const QString &path) { FileViewer::instance().revealAndSelect({path}); });
    layout->addWidget(files);

    // False for a group with no files. It greys the Remove button and also gates its enabled state
    // below.
    const bool anyTicked
        = std::any_of(ghost.files.cbegin(), ghost.files.cend(), [](const AssociatedFile &file) { return file.selected; });
    PillButton *remove = AppManagerWidgets::pill(removeText(ghost), QStringLiteral("trash.fill"), 13, Qt::white,
                                                 anyTicked ? Theme::orange() : Theme::textFaint(), this);
    remove->setFont(Theme::font(13, QFont::DemiBold));
    remove->setPadding(QMargins(10, 10, 10, 10));
    remove->setCornerRadius(8);
    remove->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    remove->setObjectName(QStringLiteral("removeGhostFiles"));
    // Enabled only with a ticked file and no controller job running. It changes only when the pane
    // is built again.
    remove->setEnabled(anyTicked && !controller.isBusy());
    // Passes only the group id, so the controller acts on its own record of the group, not on this
    // snapshot.
    connect(remove, &QAbstractButton::clicked, &controller,
            [&controller, ghostId] { controller.removeSelectedGhostFiles(ghostId); });
    layout->addWidget(remove);
    QLabel *caption = Labels::text(QStringLiteral("Selected files will be moved to Trash"), Theme::font(10),
                                   Theme::textFaint(), this);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    layout->addStretch(1);
}

#include "moc_GhostDetailPane.cpp"
