/*
 * Builds the analyzer's header: a title row and, below it, a breadcrumb bar. The title row holds
 * either a scanning box with Cancel or an idle box with the last-scanned pill, the stopped note,
 * Change Folder and Rescan. Button clicks are forwarded as the header's own signals. The owner
 * drives the header through setScanState, setTrashNote and setLocation. setLocation rebuilds the
 * crumb widgets only when the crumbs' ids or names change, tracking what is shown in m_shownCrumbs
 * and the widgets in m_crumbParts so it can delete them.
 */
#include "AnalyzerHeader.h"

#include "dashboard/CrumbButton.h"
#include "dashboard/RoundedFill.h"
#include "foundation/Color.h"
#include "foundation/DiskService.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/LastScannedPill.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/PillButtons.h"
#include "foundation/ScanningBox.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A header button with a leading symbol. TabFocus means it takes focus from Tab only, not from a
// click.
PillButton *headerButton(const QString &text, const QString &symbol, const QColor &foreground, const QColor &background,
                         const QMargins &padding, qreal radius, QWidget *parent)
{
    auto *button = new PillButton(text, parent);
    button->setFont(Theme::font(12, QFont::Medium));
    button->setParts({{symbol, 11, 0}, {}});
    button->setSpacing(4);
    button->setForeground(foreground);
    button->setBackground(background);
    button->setPadding(padding);
    button->setCornerRadius(radius);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

AnalyzerHeader::AnalyzerHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("analyzerHeader"));
    Labels::fillBackground(this, Theme::surface());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(Labels::symbol(QStringLiteral("internaldrive"), 16, Theme::blue(), this));
    title->addWidget(
        Labels::text(QStringLiteral("Disk Analyzer"), Theme::font(16, QFont::Bold), Theme::textPrimary(), this));
    title->addStretch(1);

    // A long name gives way in its middle; the buttons beside it keep their room.
    m_trashNote = new ElidedLabel(QString(), Qt::ElideMiddle, this);
    m_trashNote->setObjectName(QStringLiteral("trashNote"));
    // The note uses the pill's text size, so the notes and the pill read alike.
    m_trashNote->setFont(Theme::font(LastScannedPill::TextPixelSize));
    m_trashNote->setColor(Theme::textMuted());
    // Hidden until setTrashNote gets non-empty text.
    m_trashNote->hide();
    title->addWidget(m_trashNote);

    auto *scanning = new ScanningBox(14, this);
    scanning->cancelButton()->setObjectName(QStringLiteral("cancelScan"));
    // m_cancel and m_rescan are kept so setScanState can pass keyboard focus between the two
    // boxes.
    m_cancel = scanning->cancelButton();
    connect(scanning, &ScanningBox::cancelRequested, this, &AnalyzerHeader::cancelRequested);
    m_scanningBox = scanning;
    title->addWidget(m_scanningBox);

    m_idleBox = new QWidget(this);
    auto *idle = new QHBoxLayout(m_idleBox);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(8);
    m_pill = new LastScannedPill(m_idleBox);
    idle->addWidget(m_pill);
    m_stoppedNote =
        Labels::text(stoppedText(), Theme::font(LastScannedPill::TextPixelSize), Theme::textFaint(), m_idleBox);
    m_stoppedNote->setObjectName(QStringLiteral("stoppedNote"));
    m_stoppedNote->setToolTip(stoppedHelpText());
    m_stoppedNote->setAccessibleName(stoppedText());
    m_stoppedNote->hide();
    idle->addWidget(m_stoppedNote);
    PillButton *change = headerButton(QStringLiteral("Change Folder"), QStringLiteral("folder.badge.gearshape"),
                                      Theme::textMuted(), Theme::raised(), QMargins(10, 5, 10, 5), 6, m_idleBox);
    change->setObjectName(QStringLiteral("changeFolder"));
    connect(change, &PillButton::clicked, this, &AnalyzerHeader::changeFolderRequested);
    idle->addWidget(change);
    PillButton *rescanButton =
        PillButtons::tinted(QStringLiteral("Rescan"), QStringLiteral("arrow.clockwise"), Theme::blue(), m_idleBox);
    rescanButton->setObjectName(QStringLiteral("rescan"));
    m_rescan = rescanButton;
    connect(rescanButton, &PillButton::clicked, this, &AnalyzerHeader::rescanRequested);
    idle->addWidget(rescanButton);
    title->addWidget(m_idleBox);
    // Both forms of the header take the same height, so the breadcrumb does not jump when a scan starts.
    const int rowHeight = std::max(m_idleBox->sizeHint().height(), m_scanningBox->sizeHint().height());
    m_idleBox->setFixedHeight(rowHeight);
    m_scanningBox->setFixedHeight(rowHeight);
    column->addLayout(title);
    column->addWidget(buildBreadcrumbBar());
}

QWidget *AnalyzerHeader::buildBreadcrumbBar()
{
    auto *bar = new RoundedFill(Theme::hover(), 6, this);
    bar->setObjectName(QStringLiteral("analyzerBreadcrumb"));
    // An Ignored horizontal policy means a long crumb row cannot widen the header; the bar takes
    // the width it is given.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(0);

    // The back button shows only below the root; setLocation toggles it.
    m_backButton = new PillButton(QString(), bar);
    m_backButton->setObjectName(QStringLiteral("goBack"));
    m_backButton->setParts({{QStringLiteral("chevron.left"), 11, 0}});
    m_backButton->setForeground(Theme::blue());
    m_backButton->setBackground(Color::withAlpha(Theme::blue(), 0.1f));
    m_backButton->setPadding(QMargins(4, 4, 4, 4));
    m_backButton->setCornerRadius(4);
    m_backButton->setAccessibleName(QStringLiteral("Go back"));
    m_backButton->setToolTip(QStringLiteral("Go back"));
    m_backButton->setFocusPolicy(Qt::TabFocus);
    connect(m_backButton, &PillButton::clicked, this, &AnalyzerHeader::backRequested);
    row->addWidget(m_backButton);
    row->addSpacing(8);

    // The home crumb's label is set later by setLocation to the root's name.
    m_homeCrumb = new CrumbButton(QString(), bar);
    m_homeCrumb->setObjectName(QStringLiteral("homeCrumb"));
    m_homeCrumb->setSymbol(QStringLiteral("house.fill"), 9);
    connect(m_homeCrumb, &CrumbButton::clicked, this, &AnalyzerHeader::homeRequested);
    row->addWidget(m_homeCrumb);

    // This row holds a chevron and crumb pair per level and is rebuilt by setLocation.
    m_crumbRow = new QHBoxLayout;
    m_crumbRow->setContentsMargins(0, 0, 0, 0);
    m_crumbRow->setSpacing(0);
    row->addLayout(m_crumbRow);
    // The stretch pushes the open button and the size label to the right end.
    row->addStretch(1);
    row->addSpacing(12);

    // The open button and the size label show only when setLocation gets a size.
    m_openButton = new PillButton(QStringLiteral("Open in ") + PlatformText::fileManagerName(), bar);
    m_openButton->setObjectName(QStringLiteral("openInFileManager"));
    m_openButton->setFont(Theme::font(11));
    m_openButton->setParts({{QStringLiteral("folder"), 10, 0}, {}});
    m_openButton->setSpacing(4);
    m_openButton->setForeground(Theme::textMuted());
    m_openButton->setFocusPolicy(Qt::TabFocus);
    connect(m_openButton, &PillButton::clicked, this, &AnalyzerHeader::openInFileManagerRequested);
    row->addWidget(m_openButton);
    row->addSpacing(12);
    m_sizeLabel = Labels::text(QString(), Theme::font(12, QFont::DemiBold), Theme::textFaint(), bar);
    m_sizeLabel->setObjectName(QStringLiteral("currentSize"));
    row->addWidget(m_sizeLabel);
    return bar;
}

void AnalyzerHeader::setScanState(bool scanning, const std::optional<QDateTime> &lastScan, const QDateTime &now,
                                  bool stopped)
{
    // The keyboard on the form that goes (Rescan pressed, or Cancel as the scan ends) goes to the other's control.
    if (scanning)
        PageFocus::showInstead(m_scanningBox, m_idleBox, m_cancel);
    else
        PageFocus::showInstead(m_idleBox, m_scanningBox, m_rescan);
    // The pill times the last complete scan; it would call a stopped scan's tree cached.
    m_pill->setValues(stopped ? std::nullopt : lastScan, double(DiskService::cacheLifetimeSeconds()), now);
    // The note is the only sign of a stopped scan, since the pill was given no time for it.
    m_stoppedNote->setVisible(stopped);
}

void AnalyzerHeader::setTrashNote(const QString &text)
{
    m_trashNote->setText(text);
    m_trashNote->setVisible(!text.isEmpty());
}

QString AnalyzerHeader::stoppedText()
{
    return QStringLiteral("Stopped \u00b7 partial results");
}

QString AnalyzerHeader::stoppedHelpText()
{
    return QStringLiteral("The scan was stopped before it finished: sizes it did not measure read \u2014. "
                          "Click Rescan to measure everything.");
}

void AnalyzerHeader::setLocation(const QString &rootName, const QList<FileEntry> &crumbs,
                                 const std::optional<QString> &shownSize)
{
    // With no crumbs the root is the shown folder, so its crumb is bold and primary. Otherwise it
    // reads as a blue link back to the root.
    const bool atRoot = crumbs.isEmpty();
    m_backButton->setVisible(!atRoot);
    m_homeCrumb->setLabel(rootName);
    m_homeCrumb->setTextFont(Theme::font(12, atRoot ? QFont::DemiBold : QFont::Normal));
    m_homeCrumb->setColor(atRoot ? Theme::textPrimary() : Theme::blue());
    m_openButton->setVisible(shownSize.has_value());
    m_sizeLabel->setVisible(shownSize.has_value());
    // A size that is not known hides both widgets and clears the label.
    m_sizeLabel->setText(shownSize.value_or(QString()));

    QList<QPair<QUuid, QString>> wanted;
    for (const FileEntry &crumb : crumbs)
        wanted.append({crumb.id, crumb.name});
    // Crumbs are compared by id and name. When they are equal, the existing widgets stay and only
    // the root and size parts above change.
    if (wanted == m_shownCrumbs)
        return;
    m_shownCrumbs = wanted;
    for (QWidget *part : std::as_const(m_crumbParts)) {
        // Later: the crumb clicked may be the one whose signal is running now.
        part->setParent(nullptr);
        part->deleteLater();
    }
    m_crumbParts.clear();
    QWidget *bar = m_homeCrumb->parentWidget();
    // Each level gets a chevron and then its crumb; the last crumb is bold and primary because it
    // is the shown folder. Example: crumbs [A, B] give "› A › B", and clicking A emits
    // crumbRequested(0).
    for (int i = 0; i < crumbs.size(); ++i) {
        QLabel *chevron = Labels::symbol(QStringLiteral("chevron.right"), 9, Theme::textFaint(), bar);
        // 9 px symbol plus 8 px of room, centred, leaves 4 px on each side.
        chevron->setFixedSize(9 + 8, 9);
        chevron->setAlignment(Qt::AlignCenter);
        const bool last = i + 1 == crumbs.size();
        auto *crumb = new CrumbButton(crumbs.at(i).name, bar);
        crumb->setObjectName(QStringLiteral("crumb"));
        crumb->setTextFont(Theme::font(12, last ? QFont::DemiBold : QFont::Normal));
        crumb->setColor(last ? Theme::textPrimary() : Theme::blue());
        // The lambda captures the index, so the signal reports a depth, not an entry.
        connect(crumb, &CrumbButton::clicked, this, [this, i] { Q_EMIT crumbRequested(i); });
        m_crumbRow->addWidget(chevron);
        m_crumbRow->addWidget(crumb);
        m_crumbParts.append(chevron);
        m_crumbParts.append(crumb);
    }
}

#include "moc_AnalyzerHeader.cpp"
