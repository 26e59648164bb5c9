/*
 * Turns the controller's confirmation requests into dialogs over the page. refresh opens the
 * uninstall sheet when the controller wants a confirmation for a selected app, and one warning
 * alert for a bulk uninstall or a ghost removal. It opens nothing new while the matching dialog is
 * still open. Each dialog deletes itself on close, and its finished handler clears the member, so
 * a later refresh can raise a fresh one. The alert's answer goes back to the controller: the
 * request is dismissed first, then the removal starts only if the destructive button was pressed.
 */
#include "AppManagerConfirmations.h"

#include "apps/AppManagerController.h"
#include "apps/UninstallSheet.h"
#include "foundation/Alert.h"

#include <QPushButton>

AppManagerConfirmations::AppManagerConfirmations(AppManagerController &controller, QWidget *page)
    : QObject(page)
    , m_controller(controller)
    , m_page(page)
{
}

UninstallSheet *AppManagerConfirmations::sheet() const
{
    return m_sheet;
}

void AppManagerConfirmations::refresh()
{
    // A confirmation request with no selected app opens nothing; the request stays set for a later
    // refresh.
    if (m_controller.showConfirmation() && !m_sheet && m_controller.selectedApp()) {
        m_sheet = new UninstallSheet(m_controller, m_page);
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_sheet, &QDialog::finished, this, [this] { m_sheet = nullptr; });
        Alert::giveBackWhenClosed(m_sheet, m_page->window());
        m_sheet->open();
    }
    const bool wantsBulk = m_controller.bulkUninstall();
    const bool wantsGhosts = m_controller.confirmGhostRemove();
    // The bulk uninstall takes precedence when both are requested. The ghost request stays set and
    // can be raised by a refresh once this alert is gone.
    if ((wantsBulk || wantsGhosts) && !m_alert) {
        // Kept so the finished handler answers the request this alert was raised for, whatever the
        // flags say when it closes.
        m_alertForBulk = wantsBulk;
        auto *alert = new QMessageBox(QMessageBox::Warning,
                                      wantsBulk ? m_controller.bulkUninstallTitle() : m_controller.ghostRemovalTitle(),
                                      wantsBulk ? m_controller.bulkUninstallTitle() : m_controller.ghostRemovalTitle(),
                                      QMessageBox::NoButton, m_page);
        alert->setInformativeText(wantsBulk ? m_controller.bulkUninstallMessage() : m_controller.ghostRemovalMessage());
        alert->setWindowModality(Qt::WindowModal);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton *cancel = alert->addButton(QMessageBox::Cancel);
        QPushButton *destroy = alert->addButton(wantsBulk ? QStringLiteral("Uninstall") : QStringLiteral("Move to Trash"),
                                                QMessageBox::DestructiveRole);
        alert->setDefaultButton(cancel);
        alert->setEscapeButton(cancel);
        // Cancel, Escape or closing the window leaves clickedButton different from destroy, so
        // only the destructive button confirms. The dismiss call runs whether or not the user
        // confirmed.
        connect(alert, &QMessageBox::finished, this, [this, alert, destroy] {
            const bool confirmed = alert->clickedButton() == destroy;
            // Closed: a new request may raise a new alert before this one is gone.
            m_alert = nullptr;
            if (m_alertForBulk) {
                m_controller.dismissBulkUninstall();
                if (confirmed)
                    m_controller.uninstallSelectedApps();
            } else {
                m_controller.dismissGhostRemoval();
                if (confirmed)
                    m_controller.removeSelectedGhosts();
            }
        });
        m_alert = alert;
        Alert::open(alert);
    }
}

#include "moc_AppManagerConfirmations.cpp"
