/*
 * Builds the uninstall confirmation from the controller's selected app and associated files, and
 * keeps it in step with the controller. Every changed or confirmationsChanged signal runs refresh,
 * which relabels Uninstall, recomputes the total and rebuilds all file rows from the controller's
 * list. Ticking a box or pressing Select All only asks the controller to toggle files, and the new
 * ticks come back through refresh. The files section, and with it m_fileRows and m_toggleAll,
 * exists only when the controller listed files at construction. Cancel goes through reject, which
 * tells the controller before the dialog closes.
 */
#include "UninstallSheet.h"

#include "apps/AppCheckBox.h"
#include "apps/AppDetailPane.h"
#include "apps/AppListFilter.h"
#include "apps/AppManagerController.h"
#include "apps/AppManagerWidgets.h"
#include "apps/SaturatingSum.h"
#include "foundation/DisplayName.h"
#include "foundation/ElidedLabel.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"
#include "foundation/UnavailablePillButton.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

UninstallSheet::UninstallSheet(AppManagerController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("uninstallSheet"));
    setFixedWidth(440);
    Labels::fillBackground(this, Theme::surface());
    // Without a selected app, the icon is left out and the note is given no text.
    const std::optional<RealInstalledApp> app = controller.selectedApp();
    const QString name = app ? app->name : QString();
    setWindowTitle(QStringLiteral("Uninstall ") + DisplayName::of(name) + u'?');
    // The accessible name repeats the title question, so a screen reader announces the sheet by
    // it.
    setAccessibleName(windowTitle());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(12);
    if (app && !app->icon.isNull())
        header->addWidget(AppDetailPane::appIcon(*app, 48, this), 0, Qt::AlignHCenter);
    QLabel *title = Labels::text(windowTitle(), Theme::font(16, QFont::Bold), Theme::textPrimary(), this);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    header->addWidget(title);
    QLabel *note = Labels::text(app ? AppManagerController::sheetNote(*app) : QString(), Theme::font(12),
                                Theme::textMuted(), this);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    header->addWidget(note);
    layout->addLayout(header);
    // Two dividers frame the files section; without files they stand one after the other.
    QFrame *topDivider = AppManagerWidgets::divider(this);
    topDivider->setObjectName(QStringLiteral("sheetDivider"));
    layout->addWidget(topDivider);

    // The section is built only from the files listed now. A sheet built without files never gains
    // one, because refresh stops before the rows while m_fileRows is null.
    if (!controller.associatedFiles().isEmpty()) {
        m_filesSection = new QWidget(this);
        m_filesSection->setObjectName(QStringLiteral("associatedFilesSection"));
        auto *section = new QVBoxLayout(m_filesSection);
        section->setContentsMargins(16, 16, 16, 16);
        section->setSpacing(8);
        auto *heading = new QHBoxLayout;
        heading->addWidget(Labels::text(QStringLiteral("Associated Files"), Theme::font(12, QFont::DemiBold),
                                        Theme::textPrimary(), m_filesSection));
        heading->addStretch(1);
        m_toggleAll = AppManagerWidgets::pill(QStringLiteral("Select All"), QString(), 10, Theme::blue(),
                                              Qt::transparent, m_filesSection);
        connect(m_toggleAll, &QAbstractButton::clicked, this, [this] {
            const QList<AssociatedFile> files = m_controller.associatedFiles();
            const bool all = std::all_of(files.cbegin(), files.cend(), [](const auto &file) { return file.selected; });
            for (const AssociatedFile &file : files) {
                // If every file is ticked, each ticked one is toggled, which clears them all;
                // otherwise only the unticked ones toggle, which ticks them all. With ticks on,
                // off, on, all is false and only the second file toggles.
                if (file.selected == all)
                    m_controller.toggleSheetFile(file.id);
            }
        });
        heading->addWidget(m_toggleAll);
        section->addLayout(heading);
        section->addWidget(AppManagerWidgets::appDataUnreadableLine(controller.service(), controller.associatedFiles(),
                                                                    m_filesSection));
        auto *scroll = new QScrollArea(m_filesSection);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Past 180 px the file list scrolls instead of growing the sheet.
        scroll->setMaximumHeight(180);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab goes to the boxes inside, and the area scrolls each into view.
        scroll->setFocusPolicy(Qt::NoFocus);
        ScrollBarStyle::apply(scroll);
        auto *rows = new QWidget(scroll);
        Labels::fillBackground(rows, Theme::surface());
        m_fileRows = new QVBoxLayout(rows);
        m_fileRows->setContentsMargins(0, 0, 0, 0);
        m_fileRows->setSpacing(4);
        scroll->setWidget(rows);
        section->addWidget(scroll);
        layout->addWidget(m_filesSection);
    }
    QFrame *bottomDivider = AppManagerWidgets::divider(this);
    bottomDivider->setObjectName(QStringLiteral("sheetDivider"));
    layout->addWidget(bottomDivider);

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(12);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(Labels::text(QStringLiteral("Total to remove:"), Theme::font(12), Theme::textMuted(), this));
    totalRow->addStretch(1);
    m_total = Labels::text(QString(), Theme::font(13, QFont::Bold), Theme::red(), this);
    m_total->setObjectName(QStringLiteral("totalToRemove"));
    totalRow->addWidget(m_total);
    footer->addLayout(totalRow);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    PillButton *cancel =
        AppManagerWidgets::pill(QStringLiteral("Cancel"), QString(), 12, Theme::textMuted(), Theme::raised(), this);
    cancel->setBorder(Theme::border());
    cancel->setFont(Theme::font(13, QFont::Medium));
    cancel->setPadding(QMargins(10, 8, 10, 8));
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(cancel, &QAbstractButton::clicked, this, &UninstallSheet::reject);
    m_uninstall = new UnavailablePillButton(QStringLiteral("Uninstall"), this);
    AppManagerWidgets::dress(m_uninstall, QStringLiteral("trash.fill"), 11, Qt::white, Theme::red());
    m_uninstall->setFont(Theme::font(13, QFont::DemiBold));
    m_uninstall->setPadding(QMargins(10, 8, 10, 8));
    m_uninstall->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_uninstall->setObjectName(QStringLiteral("confirmUninstall"));
    // Pressing Uninstall does not close the sheet itself. It closes once the controller stops
    // showing the confirmation and refresh sees it.
    connect(m_uninstall, &QAbstractButton::clicked, &m_controller, &AppManagerController::uninstall);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_uninstall, 1);
    footer->addLayout(buttons);
    layout->addLayout(footer);

    // Both signals lead to the same full refresh, and the first call here fills the label, total
    // and rows before the sheet is shown.
    for (auto signal : {&AppManagerController::changed, &AppManagerController::confirmationsChanged})
        connect(&controller, signal, this, &UninstallSheet::refresh);
    refresh();
}

qint64 UninstallSheet::totalToRemove() const
{
    const std::optional<RealInstalledApp> app = m_controller.selectedApp();
    // The total starts from the application's own size, or from 0 when no app is selected.
    qint64 total = app ? app->size : 0;
    for (const AssociatedFile &file : m_controller.associatedFiles()) {
        // saturatingAdd keeps a large sum at the 64-bit maximum instead of letting it wrap
        // negative.
        if (file.selected)
            total = saturatingAdd(total, file.size);
    }
    return total;
}

void UninstallSheet::reject()
{
    // Closing while a run goes on only closes the sheet; the run reports through the banner.
    m_controller.closeUninstallSheet();
    QDialog::reject();
}

void UninstallSheet::refresh()
{
    // The sheet is closed through QDialog::reject and not through this class's reject, so the
    // controller is not told again to close a sheet it already closed.
    if (!m_controller.showConfirmation()) {
        if (isVisible())
            QDialog::reject();
        return;
    }
    const bool running = m_controller.isUninstalling();
    // The text and the icon parts are both set anew on each refresh, so the button switches back
    // and forth between the running and idle looks.
    m_uninstall->setText(running ? QStringLiteral("Removing...") : QStringLiteral("Uninstall"));
    m_uninstall->setParts(
        {running ? PillButton::Part{QString(), 11, 0, true} : PillButton::Part{QStringLiteral("trash.fill"), 11, 0},
         {}});
    m_uninstall->setAccessibleName(m_uninstall->text());
    // Uninstall is available only when no run is going and the controller is not busy.
    m_uninstall->setAvailable(!running && !m_controller.isBusy(), m_controller.isBusy());
    m_total->setText(formatBytes(totalToRemove()));
    // A sheet without a files section has nothing more to update.
    if (!m_fileRows)
        return;
    const QList<AssociatedFile> files = m_controller.associatedFiles();
    const bool all = std::all_of(files.cbegin(), files.cend(), [](const auto &file) { return file.selected; });
    m_toggleAll->setText(all ? QStringLiteral("Select None") : QStringLiteral("Select All"));
    m_toggleAll->setAccessibleName(m_toggleAll->text());
    QWidget *holder = m_fileRows->parentWidget();
    // A box ticked by Space keeps the keyboard in its new row.
    QString focused;
    // The focused row is found by the accessible name of the focused widget inside the rows, and
    // it is matched against each new row's path below.
    if (QWidget *focus = QApplication::focusWidget(); focus && holder->isAncestorOf(focus))
        focused = focus->accessibleName();
    // The clicked check box is among the rows: they go once its click has returned.
    while (QLayoutItem *item = m_fileRows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hiding the old row at once keeps it off screen during the time before deleteLater
            // removes it.
            widget->hide();
            widget->deleteLater();
        }
        // This deletes only the layout item; the widget itself goes through deleteLater above.
        delete item;
    }
    for (const AssociatedFile &file : files) {
        auto *row = new QWidget(holder);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 3, 0, 3);
        line->setSpacing(8);
        auto *check = new AppCheckBox(16, true, DisplayName::of(file.path), row);
        check->setChecked(file.selected);
        const QUuid id = file.id;
        // The file's id is captured by value, so the click still names the right file after the
        // list it came from is gone.
        connect(check, &QAbstractButton::clicked, this, [this, id] { m_controller.toggleSheetFile(id); });
        line->addWidget(check);
        line->addWidget(Labels::symbol(AppListFilter::categoryIcon(file.category), 10,
                                       AppListFilter::categoryColor(file.category), row));
        auto *path = new ElidedLabel(file.path, Qt::ElideMiddle, row);
        path->setFont(Theme::monoFont10());
        path->setColor(Theme::textSecondary());
        path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(path, 1);
        if (file.looksInstalled)
            line->addWidget(AppManagerWidgets::looksInstalledBadge(row));
        line->addWidget(Labels::text(formatBytes(file.size), Theme::font(10, QFont::Medium), Theme::textMuted(), row));
        // Unticked rows are drawn faded.
        AppManagerWidgets::fadeUnless(row, file.selected);
        m_fileRows->addWidget(row);
        if (!focused.isEmpty() && file.path == focused) {
            // The new row is shown before it takes the focus, since a hidden widget only gets the
            // focus once it is shown.
            row->show();
            check->setFocus(Qt::OtherFocusReason);
        }
    }
    // The closing stretch keeps the rows packed at the top of the scroll area when they are fewer
    // than it holds.
    m_fileRows->addStretch(1);
}

#include "moc_UninstallSheet.cpp"
