#pragma once

// The Organizer's main button in its four looks: "Preview Changes" on blue or "Organize Files" on
// purple, with its symbol, or with a spinner in its place while a job runs. While the job runs the button
// is unavailable (dimmed, announced as unavailable, presses do nothing) but stays enabled, so the focus a
// run was started from stays on it: a disabled widget hands the focus on to the next control. GUI thread.

#include "foundation/UnavailableButton.h"

#include <QAbstractButton>

class ActivitySpinner;

class OrganizerMainButton : public QAbstractButton, public UnavailableButton
{
    Q_OBJECT

public:
    explicit OrganizerMainButton(QWidget *parent = nullptr);

    void setLook(bool running, bool dryRun);
    bool isShowingSpinner() const;
    // False while a job runs.
    bool isAvailable() const override { return !m_running && isEnabled(); }
    bool isBusy() const override { return m_running; }
    QString symbolName() const;
    QColor fill() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QRect indicatorRect() const;

    bool m_running = false;
    bool m_dryRun = true;
    ActivitySpinner *m_spinner;
};
