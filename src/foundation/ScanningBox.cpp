/*
 * Lays out a spinner, a fixed muted "Scanning..." label and a stop pill in one row with no
 * margins, so the box sits flush inside the caller's header.
 */
#include "ScanningBox.h"

#include "foundation/ActivitySpinner.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/PillButtons.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

ScanningBox::ScanningBox(int spinnerSize, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ActivitySpinner(spinnerSize, Theme::textMuted(), this));
    row->addWidget(Labels::text(QStringLiteral("Scanning..."), Theme::font(12), Theme::textMuted(), this));
    m_cancel = PillButtons::stop(this);
    // The click is only forwarded as cancelRequested; stopping the scan is left to the owner.
    connect(m_cancel, &PillButton::clicked, this, &ScanningBox::cancelRequested);
    row->addWidget(m_cancel);
}

#include "moc_ScanningBox.cpp"
