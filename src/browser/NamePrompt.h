#pragma once

// The small window-modal prompt that asks for one name (New Folder, Rename): a title, a field with a
// placeholder, Cancel and a confirming button that Enter also presses. GUI thread.

#include <QDialog>

class QLineEdit;
class QPushButton;

class NamePrompt : public QDialog
{
    Q_OBJECT

public:
    NamePrompt(const QString &title, const QString &placeholder, const QString &acceptText, QWidget *parent);

    QLineEdit *field() const { return m_field; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_field;
    QPushButton *m_accept;
    QPushButton *m_cancel;
};
