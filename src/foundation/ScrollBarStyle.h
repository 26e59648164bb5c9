#pragma once

// The program's thin dark scroll bars: a rounded handle on no track, no arrow buttons. GUI thread.

class QAbstractScrollArea;

class ScrollBarStyle
{
public:
    static void apply(QAbstractScrollArea *area);
};
