#pragma once

// The result banner's "Retry with password": white content on a blue-to-purple gradient. While a removal runs it is
// unavailable (dimmed, announced as unavailable, presses do nothing) but stays enabled, so the keyboard it holds
// stays on it through the retry it started and the failure that may follow: a disabled widget hands the focus on to
// the next control. GUI thread.

#include "foundation/PillButton.h"
#include "foundation/UnavailableButton.h"

class ResultRetryButton : public PillButton, public UnavailableButton
{
    Q_OBJECT

public:
    explicit ResultRetryButton(const QString &text, QWidget *parent = nullptr);

    void setAvailable(bool available);
    bool isAvailable() const override { return m_available && isEnabled(); }

protected:
    bool looksDisabled() const override;
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool m_available = true;
};
