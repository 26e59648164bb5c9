#pragma once

// The symbol and colour of a listing entry by its kind: folders one way, files by extension. Pure
// functions of the folder flag and the lower-case extension; they never touch the file system.

#include "foundation/FileItem.h"

#include <QColor>
#include <QPainter>
#include <QString>

class FileItemIcon
{
public:
    FileItemIcon() = delete;

    // A SymbolIcon name.
    static QString icon(bool isDirectory, const QString &ext);
    static QString icon(const FileItem &item) { return icon(item.isDirectory, item.ext); }

    // A Theme colour.
    static QColor iconColor(bool isDirectory, const QString &ext);
    static QColor iconColor(const FileItem &item) { return iconColor(item.isDirectory, item.ext); }

    // The link mark: a small arrow on a disc over the symbol's bottom-leading corner.
    static void drawLinkMark(QPainter *painter, const QRect &symbol, qreal ratio);
};
