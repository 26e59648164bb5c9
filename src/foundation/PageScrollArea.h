#pragma once

// The scroll area a page puts its cards in: no frame, no horizontal scrolling, the content as wide as
// the page, the slim scroll bars, and the page's background showing through. Tab passes through it to the
// controls inside. GUI thread.

#include <QScrollArea>

class PageScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    PageScrollArea(const QString &accessibleName, Qt::ScrollBarPolicy vertical, QWidget *parent = nullptr);
};
