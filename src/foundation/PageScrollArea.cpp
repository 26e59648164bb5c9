#include "PageScrollArea.h"

#include "foundation/ScrollBarStyle.h"

PageScrollArea::PageScrollArea(const QString &accessibleName, Qt::ScrollBarPolicy vertical, QWidget *parent)
    : QScrollArea(parent)
{
    setAccessibleName(accessibleName);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical);
    viewport()->setAutoFillBackground(false);
    ScrollBarStyle::apply(this);
}

#include "moc_PageScrollArea.cpp"
