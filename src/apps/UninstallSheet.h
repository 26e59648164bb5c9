#pragma once

// The sheet that confirms one application's uninstall: its name, the Library items it would take along
// with a check box each (a copy the sheet edits, not the service's ticks), the total to remove, Cancel
// and Uninstall ("Removing..." and unavailable while the run goes on, keeping the keyboard that pressed it, which
// would otherwise pass to Cancel). Window-modal, 440 wide; follows the controller and closes when it closes the
// sheet.

#include "foundation/UnavailablePillButton.h"

#include <QDialog>

class AppManagerController;
class PillButton;
class QLabel;
class QVBoxLayout;
class QWidget;

class UninstallSheet : public QDialog
{
    Q_OBJECT

public:
    explicit UninstallSheet(AppManagerController &controller, QWidget *parent = nullptr);

    // The application's size and the ticked files.
    qint64 totalToRemove() const;

    void reject() override;

    UnavailablePillButton *uninstallButton() const { return m_uninstall; }

private:
    void refresh();

    AppManagerController &m_controller;
    QWidget *m_filesSection = nullptr;
    QVBoxLayout *m_fileRows = nullptr;
    PillButton *m_toggleAll = nullptr;
    QLabel *m_total = nullptr;
    UnavailablePillButton *m_uninstall = nullptr;
};
