#pragma once

// UrlOpener through QDesktopServices (xdg-open or the desktop portal). GUI thread only.

#include "UrlOpener.h"

class DesktopUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};
