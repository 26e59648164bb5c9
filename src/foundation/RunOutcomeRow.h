#pragma once

// The line that tells how a run went once it has ended: a green check or a red cross, the outcome in muted
// text (red after a failure) and a Dismiss button. Pages show it until the outcome is seen; screen readers speak
// it as it appears. GUI thread.

#include <QWidget>

class PillButton;
class QLabel;

class RunOutcomeRow : public QWidget
{
    Q_OBJECT

public:
    explicit RunOutcomeRow(QWidget *parent = nullptr);

    void setOutcome(const QString &text, bool success);
    QString text() const;
    PillButton *dismissButton() const { return m_dismiss; }

Q_SIGNALS:
    void dismissed();

private:
    QLabel *m_mark;
    QLabel *m_text;
    PillButton *m_dismiss;
};
