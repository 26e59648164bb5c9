/*
 * Shows the dashboard's top duplicate groups and switches among three bodies: a scanning panel
 * with spinner, percent, bar and current path; an empty state with Scan Again; or a list of
 * DuplicateRows separated by dividers. groupsChanged recomputes the top groups, rebuilds the rows
 * and then refreshes which body shows; isScanningChanged only refreshes; progress and path changes
 * touch just the percent labels, bar and path. setStarting marks a scan as running before the
 * service reports it. Rows reveal files through FileViewer or open a context menu, and Review All
 * and the menu emit pageRequested with the Duplicate Finder's key.
 */
#include "TopDuplicatesCard.h"

#include "dashboard/DashboardWidgets.h"
#include "dashboard/DuplicateRow.h"
#include "duplicates/DuplicateService.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/Color.h"
#include "foundation/ElidedLabel.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/ReadingOrder.h"
#include "foundation/Theme.h"
#include "platform/FileViewer.h"
#include "platform/PlatformText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// The page key sent by Review All and by the context menu's first action.
const QString DuplicatesPage = QStringLiteral("duplicates");

} // namespace

TopDuplicatesCard::TopDuplicatesCard(DuplicateService &duplicates, QWidget *parent)
    : DashboardCard(16, 12, parent)
    , m_duplicates(duplicates)
    , m_topGroups(topDuplicateGroups(duplicates.groups()))
{
    setObjectName(QStringLiteral("duplicatesCard"));
    auto *header = new QHBoxLayout;
    DashboardWidgets::addSectionHeader(header, QStringLiteral("doc.on.doc.fill"), QStringLiteral("TOP DUPLICATES"),
                                       this);
    header->addStretch(1);
    // The header's spinner and percent, shown by refresh only while scanning with rows already
    // listed; with no rows, the larger scanning panel shows progress instead.
    m_progress = new QWidget(this);
    auto *progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    progress->addWidget(new ActivitySpinner(10, Theme::purple(), m_progress));
    QFont mono = Theme::monoFont10();
    mono.setWeight(QFont::DemiBold);
    m_headerPercent = Labels::text(QString(), mono, Theme::purple(), m_progress);
    progress->addWidget(m_headerPercent);
    header->addWidget(m_progress);
    m_reviewAll = DashboardWidgets::linkButton(QStringLiteral("Review All →"), this);
    m_reviewAll->setObjectName(QStringLiteral("reviewAll"));
    connect(m_reviewAll, &PillButton::clicked, this, [this] { Q_EMIT pageRequested(DuplicatesPage); });
    header->addWidget(m_reviewAll);
    column()->addLayout(header);

    m_scanning = new QWidget(this);
    auto *scanning = new QVBoxLayout(m_scanning);
    scanning->setContentsMargins(4, 16, 4, 16);
    scanning->setSpacing(10);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new ActivitySpinner(14, Theme::textMuted(), m_scanning));
    line->addWidget(Labels::text(QStringLiteral("Scanning for duplicates..."), Theme::font(12, QFont::Medium),
                                 Theme::textMuted(), m_scanning));
    line->addStretch(1);
    QFont mono11 = Theme::monoFont11();
    mono11.setWeight(QFont::DemiBold);
    m_scanningPercent = Labels::text(QString(), mono11, Theme::purple(), m_scanning);
    line->addWidget(m_scanningPercent);
    scanning->addLayout(line);
    m_bar = new QProgressBar(m_scanning);
    // 0 to 1000 gives the bar per-mille steps, finer than the whole-percent labels;
    // refreshProgress scales by 1000 to match.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    m_bar->setAccessibleName(QStringLiteral("Duplicate scan progress"));
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: #21262d; border: none; border-radius: 2px; }"
                                        "QProgressBar::chunk { background: #a371f7; border-radius: 2px; }"));
    scanning->addWidget(m_bar);
    // Middle elision keeps both the start of a long path and its file name visible.
    m_path = new ElidedLabel(QString(), Qt::ElideMiddle, m_scanning);
    m_path->setFont(Theme::monoFont10());
    m_path->setColor(Theme::textFaint());
    scanning->addWidget(m_path);
    column()->addWidget(m_scanning);

    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 24, 0, 24);
    empty->setSpacing(8);
    empty->addWidget(Labels::symbol(QStringLiteral("doc.on.doc"), 28, Theme::textFaint(), m_empty), 0,
                     Qt::AlignHCenter);
    empty->addWidget(Labels::text(QStringLiteral("No duplicates found"), Theme::font(12, QFont::Medium),
                                  Theme::textMuted(), m_empty),
                     0, Qt::AlignHCenter);
    auto *scanAgainButton = new PillButton(QStringLiteral("Scan Again"), m_empty);
    scanAgainButton->setObjectName(QStringLiteral("scanAgain"));
    scanAgainButton->setFont(Theme::font(12, QFont::Medium));
    scanAgainButton->setParts({{QStringLiteral("arrow.clockwise"), 10, 0}, {}});
    scanAgainButton->setForeground(Theme::blue());
    scanAgainButton->setBackground(Color::withAlpha(Theme::blue(), 0.1f));
    scanAgainButton->setPadding(QMargins(12, 5, 12, 5));
    scanAgainButton->setCornerRadius(6);
    scanAgainButton->setFocusPolicy(Qt::TabFocus);
    connect(scanAgainButton, &PillButton::clicked, this, &TopDuplicatesCard::scanAgain);
    empty->addSpacing(2);
    empty->addWidget(scanAgainButton, 0, Qt::AlignHCenter);
    column()->addWidget(m_empty);

    m_list = new QWidget(this);
    m_column = new QVBoxLayout(m_list);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    column()->addWidget(m_list);

    // The order matters: refresh reads m_topGroups to choose the body, so the groups and rows have
    // to be rebuilt first.
    connect(&m_duplicates, &DuplicateService::groupsChanged, this, [this] {
        m_topGroups = topDuplicateGroups(m_duplicates.groups());
        rebuildRows();
        refresh();
    });
    connect(&m_duplicates, &DuplicateService::isScanningChanged, this, &TopDuplicatesCard::refresh);
    // Progress and path updates change no visibility, so they skip the full refresh.
    connect(&m_duplicates, &DuplicateService::progressChanged, this, &TopDuplicatesCard::refreshProgress);
    connect(&m_duplicates, &DuplicateService::currentPathChanged, this, &TopDuplicatesCard::refreshProgress);
    // Builds the rows and picks the body once before any signal has fired.
    rebuildRows();
    refresh();
}

QList<DuplicateFileGroup> TopDuplicatesCard::topDuplicateGroups(const QList<DuplicateFileGroup> &groups)
{
    // A group with no copy to spare in the scan folders has nothing to recover there.
    QList<DuplicateFileGroup> sorted;
    std::copy_if(groups.cbegin(), groups.cend(), std::back_inserter(sorted),
                 [](const DuplicateFileGroup &group) { return group.extraCopies() > 0; });
    // Largest recoverable bytes first, ties in input order: recoverable sizes 10, 40, 40, 5 and 20
    // sort to 40, 40, 20, 10, 5, and the cut below drops the 5.
    std::stable_sort(sorted.begin(), sorted.end(), [](const DuplicateFileGroup &a, const DuplicateFileGroup &b) {
        return DuplicateRow::recoverableBytes(a) > DuplicateRow::recoverableBytes(b);
    });
    // Only the first TopDuplicateLimit groups are kept.
    if (sorted.size() > TopDuplicateLimit)
        sorted.resize(TopDuplicateLimit);
    return sorted;
}

QString TopDuplicatesCard::percentText(double progress)
{
    // Clamped, then truncated by the int cast: 0.999 gives "99%", 1.5 gives "100%" and -0.2 gives
    // "0%".
    const double clamped = std::clamp(progress, 0.0, 1.0);
    return QString::number(int(clamped * 100)) + QLatin1Char('%');
}

void TopDuplicatesCard::setStarting(bool starting)
{
    m_starting = starting;
    refresh();
}

void TopDuplicatesCard::refresh()
{
    // A pending start counts as scanning, so the card does not flash "No duplicates found" before
    // the service reports its scan.
    const bool scanning = m_starting || m_duplicates.isScanning();
    const bool hasRows = !m_topGroups.isEmpty();
    // Rows always win: with rows the list shows, even mid-scan; without rows a scan shows the
    // scanning panel, and otherwise the empty state shows.
    m_progress->setVisible(scanning && hasRows);
    m_reviewAll->setVisible(hasRows);
    // Review All stays visible but greyed and disabled during a scan, with a tooltip saying why.
    m_reviewAll->setEnabled(!scanning);
    m_reviewAll->setForeground(scanning ? Theme::textFaint() : Theme::blue());
    m_reviewAll->setToolTip(scanning ? QStringLiteral("Disabled while duplicate scan is in progress.")
                                     : QStringLiteral("Open the full Duplicate Finder."));
    m_scanning->setVisible(!hasRows && scanning);
    m_empty->setVisible(!hasRows && !scanning);
    m_list->setVisible(hasRows);
    // Brings the labels and bar up to date for whichever body has just become visible.
    refreshProgress();
}

void TopDuplicatesCard::refreshProgress()
{
    const double progress = m_duplicates.progress();
    const QString percent = percentText(progress);
    m_headerPercent->setText(percent);
    m_scanningPercent->setText(percent);
    // For example, a progress of 0.4567 sets the bar to 456.
    m_bar->setValue(int(std::clamp(progress, 0.0, 1.0) * 1000));
    const QString path = m_duplicates.currentPath();
    m_path->setText(path);
    // An empty path hides the label so it takes no room under the bar.
    m_path->setVisible(!path.isEmpty());
}

void TopDuplicatesCard::rebuildRows()
{
    // Deleting the old widgets also removes them from m_column's layout, so the list starts empty
    // before the new rows go in.
    qDeleteAll(m_parts);
    m_parts.clear();
    for (qsizetype i = 0; i < m_topGroups.size(); ++i) {
        // Dividers go only between rows, so four rows get three dividers.
        if (i > 0) {
            QWidget *line = DashboardWidgets::divider(m_list);
            m_column->addWidget(line);
            m_parts.append(line);
        }
        // A copy, captured by value below, so the lambdas stay valid after m_topGroups is
        // replaced.
        const DuplicateFileGroup group = m_topGroups.at(i);
        auto *row = new DuplicateRow(group, m_list);
        connect(row, &DuplicateRow::revealRequested, this, [group] {
            if (!group.files.isEmpty())
                FileViewer::instance().revealAndSelect({group.files.first().path});
        });
        connect(row, &DuplicateRow::menuRequested, this, [this, group](const QPoint &pos, bool fromKeyboard) {
            // The menu is parented to the card, so it is owned by the card's widget tree.
            DashboardWidgets::showMenu(duplicateMenu(group, this), pos, fromKeyboard);
        });
        m_column->addWidget(row);
        m_parts.append(row);
    }
    // Made anew: Tab reaches the rows where they show, after the card's header.
    ReadingOrder::apply(this);
}

QList<DuplicateRow *> TopDuplicatesCard::duplicateRows() const
{
    QList<DuplicateRow *> rows;
    // m_parts holds dividers as well as rows; qobject_cast keeps only the rows.
    for (QWidget *part : m_parts) {
        if (auto *row = qobject_cast<DuplicateRow *>(part))
            rows.append(row);
    }
    return rows;
}

QMenu *TopDuplicatesCard::duplicateMenu(const DuplicateFileGroup &group, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Passing `this` as context ties each action to the card's lifetime.
    menu->addAction(QStringLiteral("Review All Copies"), this, [this] { Q_EMIT pageRequested(DuplicatesPage); });
    if (!group.files.isEmpty()) {
        const QString first = group.files.first().path;
        // The label names the platform's file manager.
        menu->addAction(QStringLiteral("Reveal First Copy in ") + PlatformText::fileManagerName(), this,
                        [first] { FileViewer::instance().revealAndSelect({first}); });
        menu->addAction(QStringLiteral("Open First Copy"), this,
                        [first] { FileViewer::instance().openWithDefaultApp(first); });
    }
    menu->addSeparator();
    // One reveal action per file, numbered from 1: a group of three files gives "Reveal Copy 1" to
    // "Reveal Copy 3".
    for (qsizetype i = 0; i < group.files.size(); ++i) {
        const QString path = group.files.at(i).path;
        menu->addAction(QStringLiteral("Reveal Copy %1").arg(i + 1), this,
                        [path] { FileViewer::instance().revealAndSelect({path}); });
    }
    return menu;
}

void TopDuplicatesCard::scanAgain()
{
    // Only starts the scan; the card follows it through the service's isScanningChanged and
    // progress signals.
    m_duplicates.startScan();
}

#include "moc_TopDuplicatesCard.cpp"
