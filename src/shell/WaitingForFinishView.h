#pragma once

// The small window a start shows while the copy of the program that holds the one-copy lock ends its runs:
// what it waits for, that copy's progress when it tells it, and a button to stop waiting. A dialog to the desktop
// and to screen readers, centred on the screen. GUI thread; no parent, shown before the main window exists.

#include <QDialog>
#include <QStringList>

class PillButton;
class QLabel;

class WaitingForFinishView : public QDialog
{
    Q_OBJECT

public:
    explicit WaitingForFinishView(QWidget *parent = nullptr);

    static constexpr int Width = 420;

    // What the earlier copy said: its runs' progress lines (none when it named none), or that it does not answer.
    void showProgress(const QStringList &lines);
    void showNotAnswering();
    // Closes the window without counting as the user's stop (the wait ended by itself) and deletes it once the event
    // loop runs again, so nothing of it stays for screen readers: make it with new.
    void dismiss();

    QString headingText() const;
    QString detailText() const;
    QString noteText() const;
    PillButton *stopButton() const { return m_stop; }

Q_SIGNALS:
    // Stop Waiting, Escape or the window's close: this start ends.
    void stopRequested();

public Q_SLOTS:
    // Escape: the user's stop, through the window's close.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setDetail(const QString &text);
    void fitHeight();

    QLabel *m_heading;
    QLabel *m_detail;
    QLabel *m_note;
    PillButton *m_stop;
    bool m_dismissing = false;
};
