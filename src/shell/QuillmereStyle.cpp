#include "QuillmereStyle.h"

#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QStyleFactory>

QuillmereStyle::QuillmereStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QIcon QuillmereStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    // Every menu bar makes its overflow button, shown only when the titles do not fit.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        return SymbolIcon::icon(QStringLiteral("chevron.right"), Theme::textMuted());
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

#include "moc_QuillmereStyle.cpp"
