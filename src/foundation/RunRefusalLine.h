#pragma once

// The red line a page shows by its run's controls while the last start of that run was refused because another run
// changes one of its folders: "Organizing files in Downloads — clean again when it ends". It follows RunTracker
// and goes once that other run has ended. Screen readers speak it when it appears (role alert), and Tab reaches it
// while it shows; a page whose start was refused puts the keyboard on it. GUI thread.

#include <QLabel>
#include <QString>

class FileRun;

class RunRefusalLine : public QLabel
{
    Q_OBJECT

public:
    // again: what the page's user does once the other run has ended ("clean").
    RunRefusalLine(const FileRun &run, const QString &again, QWidget *parent = nullptr);

    bool isRefusing() const { return !text().isEmpty(); }
    // Shows the run's refusal while it holds, else nothing.
    void refresh();

Q_SIGNALS:
    // The line came or went (still shown as it goes, the keyboard on it, if it was, to be placed).
    void refusingChanged(bool refusing);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const FileRun &m_run;
    QString m_again;
};
