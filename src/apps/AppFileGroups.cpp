/*
 * Builds the card in one pass per category: categories() fixes the order of the groups, each
 * header's check box and size text are worked out from the whole list, and then the category's
 * files are added below it in list order. Nothing here keeps the files or changes a tick. The
 * lambdas hold only a file's id, a path or a category and emit it, so the check boxes change only
 * when the owner builds the card anew.
 */
#include "AppFileGroups.h"

#include "apps/AppCheckBox.h"
#include "apps/AppListFilter.h"
#include "apps/AppManagerWidgets.h"
#include "apps/AppPathLink.h"
#include "foundation/DisplayName.h"
#include "apps/SaturatingSum.h"
#include "foundation/CardStyle.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QWidget *fileRow(const AssociatedFile &file, AppFileGroups *owner, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(8);
    auto *check = new AppCheckBox(16, true, DisplayName::of(file.path), row);
    check->setChecked(file.selected);
    // The id and the path are copied into locals so each lambda captures a value that outlives the
    // files list. The connections use owner as context, so they end when owner is destroyed.
    const QUuid id = file.id;
    QObject::connect(check, &QAbstractButton::clicked, owner, [owner, id] { Q_EMIT owner->fileToggled(id); });
    layout->addWidget(check);

    auto *link = new AppPathLink(file.path, file.selected, row);
    const QString target = file.path;
    QObject::connect(link, &QAbstractButton::clicked, owner, [owner, target] { Q_EMIT owner->revealRequested(target); });
    layout->addWidget(link, 1);
    if (file.looksInstalled)
        layout->addWidget(AppManagerWidgets::looksInstalledBadge(row));
    layout->addWidget(Labels::text(formatBytes(file.size), Theme::font(10, QFont::Medium), Theme::textMuted(), row));
    AppManagerWidgets::fadeUnless(row, file.selected);
    return row;
}

} // namespace

// Keeps the first sighting of each category using a linear search, then sorts with QString's
// ordering, which compares UTF-16 units case-sensitively. For example, Support, Cache, Cache gives
// Cache, Support.
QStringList AppFileGroups::categories(const QList<AssociatedFile> &files)
{
    QStringList names;
    for (const AssociatedFile &file : files) {
        if (!names.contains(file.category))
            names.append(file.category);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QString AppFileGroups::categorySizeText(const QList<AssociatedFile> &files, const QString &category)
{
    qint64 all = 0;
    qint64 ticked = 0;
    for (const AssociatedFile &file : files) {
        if (file.category != category)
            continue;
        all = saturatingAdd(all, file.size);
        if (file.selected)
            ticked = saturatingAdd(ticked, file.size);
    }
    // Both sums go through saturatingAdd and count only this category's files. If a 100-byte Cache
    // file is ticked and a 50-byte one is not, ticked is 100 and all is 150, giving
    // formatBytes(100) " of " formatBytes(150). If every file is ticked, or the category has no
    // files, the two sums are equal and one size is shown.
    return ticked == all ? formatBytes(all) : QStringLiteral("%1 of %2").arg(formatBytes(ticked), formatBytes(all));
}

AppFileGroups::AppFileGroups(const QList<AssociatedFile> &files, QWidget *parent)
    : QFrame(parent)
{
    Labels::fillBackground(this, Theme::surface());
    CardStyle::apply(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QString &category : categories(files)) {
        auto *header = new QWidget(this);
        Labels::fillBackground(header, Theme::hover());
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        // True only when every file of this category is selected; files of other categories pass
        // the test. A category always has at least one file here, because it came from
        // categories(files).
        const bool allTicked = std::all_of(files.cbegin(), files.cend(), [&](const AssociatedFile &file) {
            return file.category != category || file.selected;
        });
        auto *check = new AppCheckBox(18, false, category, header);
        check->setChecked(allTicked);
        connect(check, &QAbstractButton::clicked, this, [this, category] { Q_EMIT categoryToggled(category); });
        row->addWidget(check);
        row->addWidget(Labels::symbol(AppListFilter::categoryIcon(category), 11, AppListFilter::categoryColor(category),
                                      header));
        QFont title = Theme::font(10, QFont::Bold);
        title.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        row->addWidget(Labels::text(category.toUpper(), title, Theme::textMuted(), header));
        row->addStretch(1);
        const QString sizeText = categorySizeText(files, category);
        // The weight and colour follow the text: a partly ticked category's " of " form is drawn
        // lighter.
        const bool whole = !sizeText.contains(QLatin1String(" of "));
        QLabel *size = Labels::text(sizeText, Theme::font(10, whole ? QFont::DemiBold : QFont::Normal),
                                    whole ? Theme::textMuted() : Theme::textFaint(), header);
        size->setObjectName(QStringLiteral("categorySize"));
        row->addWidget(size);
        layout->addWidget(header);
        for (const AssociatedFile &file : files) {
            if (file.category == category)
                layout->addWidget(fileRow(file, this, this));
        }
    }
}

#include "moc_AppFileGroups.cpp"
