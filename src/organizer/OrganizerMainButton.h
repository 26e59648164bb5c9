#pragma once

// The Organizer's main button in its four looks: "Preview Changes" on blue or "Organize Files" on
// purple, with its symbol, or with a spinner in its place while a job runs (then disabled). GUI thread.

#include <QAbstractButton>

class ActivitySpinner;

class OrganizerMainButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OrganizerMainButton(QWidget *parent = nullptr);

    void setLook(bool running, bool dryRun);
    bool isShowingSpinner() const;
    QString symbolName() const;
    QColor fill() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect indicatorRect() const;

    bool m_running = false;
    bool m_dryRun = true;
    ActivitySpinner *m_spinner;
};
