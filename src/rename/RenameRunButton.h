#pragma once

// The Rename button: a checkmark, or a spinner while a run or an undo is under way, before
// "Rename N Files", white on green when there is something to rename and on grey otherwise. While a job runs it is
// unavailable, not disabled, so the keyboard a run was started from stays on it. GUI thread.

#include "foundation/UnavailablePillButton.h"

class RenameRunButton : public UnavailablePillButton
{
    Q_OBJECT

public:
    explicit RenameRunButton(QWidget *parent = nullptr);

    void setState(qsizetype count, bool ready, bool running);
};
