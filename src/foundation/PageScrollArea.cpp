#include "PageScrollArea.h"

#include "foundation/ScrollBarStyle.h"

PageScrollArea::PageScrollArea(const QString &accessibleName, Qt::ScrollBarPolicy vertical, QWidget *parent)
    : QScrollArea(parent)
{
    setAccessibleName(accessibleName);
    // No stop of Tab's itself, which a screen reader would hear as a filler: Tab goes to the controls inside, and the
    // area scrolls each into view.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical);
    viewport()->setAutoFillBackground(false);
    ScrollBarStyle::apply(this);
}

#include "moc_PageScrollArea.cpp"
