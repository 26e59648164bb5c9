#pragma once

// What a page header shows while its scan runs: a spinner, "Scanning..." and a Cancel pill that reports
// cancelRequested. GUI thread.

#include <QWidget>

class PillButton;

class ScanningBox : public QWidget
{
    Q_OBJECT

public:
    ScanningBox(int spinnerSize, QWidget *parent = nullptr);

    PillButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelRequested();

private:
    PillButton *m_cancel = nullptr;
};
