#pragma once

// The Rename button: a checkmark, or a spinner while a run or an undo is under way, before
// "Rename N Files", white on green when there is something to rename and on grey otherwise. GUI thread.

#include "foundation/PillButton.h"

class RenameRunButton : public PillButton
{
    Q_OBJECT

public:
    explicit RenameRunButton(QWidget *parent = nullptr);

    void setState(qsizetype count, bool ready, bool running);
};
