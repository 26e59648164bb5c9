#pragma once

// A small activity indicator in a PillButton's leading place, where its symbol goes, while a job runs
// (the App Manager's busy Refresh/Cancel, the uninstall sheet's "Removing..."). The spinner is a child
// of the button that lets clicks through. GUI thread.

#include <QMargins>
#include <QObject>

class ActivitySpinner;
class PillButton;

class PillSpinner : public QObject
{
    Q_OBJECT

public:
    // padding: the button's own padding, so the spinner lands where its content starts.
    PillSpinner(PillButton *button, int side, int gap, const QMargins &padding, const QColor &color);

    // Shows the spinner before the text and leaves the button the text alone; off, hides it (the
    // caller sets the button's idle parts).
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    ActivitySpinner *spinner() const { return m_spinner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    PillButton *m_button;
    ActivitySpinner *m_spinner;
    int m_side;
    int m_gap;
    QMargins m_padding;
    bool m_busy = false;
};
