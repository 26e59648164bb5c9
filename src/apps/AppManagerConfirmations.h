#pragma once

// The questions the App Manager asks over its page: the uninstall sheet for the shown app, and the
// warning before a bulk uninstall or a ghost removal. Opens each when the controller asks for it and
// hands the answer back. GUI thread; the sheet and alert are children of the page.

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class AppManagerController;
class UninstallSheet;

class AppManagerConfirmations : public QObject
{
    Q_OBJECT

public:
    AppManagerConfirmations(AppManagerController &controller, QWidget *page);

    UninstallSheet *sheet() const;
    QMessageBox *alert() const { return m_alert; }
    void refresh();

private:
    AppManagerController &m_controller;
    QWidget *m_page;
    QPointer<UninstallSheet> m_sheet;
    QPointer<QMessageBox> m_alert;
    bool m_alertForBulk = false;
};
