#pragma once

// The program's widget style: Fusion, except for the standard icons the window asks for while it is built, which come
// from the program's own symbols. Fusion looks those up in the desktop's icon theme, reading its index files: 20 to 40
// ms before the first frame for the menu bar's overflow button alone. GUI thread.

#include <QProxyStyle>

class QuillmereStyle : public QProxyStyle
{
    Q_OBJECT

public:
    QuillmereStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
