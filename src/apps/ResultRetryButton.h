#pragma once

// The result banner's "Retry with password": white content on a blue-to-purple gradient. While a removal runs it is
// unavailable but stays enabled, so the keyboard it holds stays on it through the retry it started and the failure
// that may follow. GUI thread.

#include "foundation/UnavailablePillButton.h"

class ResultRetryButton : public UnavailablePillButton
{
    Q_OBJECT

public:
    explicit ResultRetryButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
