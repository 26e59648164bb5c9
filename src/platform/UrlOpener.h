#pragma once

// Hands a URL (web page, mailto, local file or folder) to the desktop's default handler.
// GUI thread only.

#include <QUrl>

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // False when no handler took the URL.
    virtual bool open(const QUrl &url) = 0;

    static UrlOpener &instance();
    // Not owned; nullptr restores the desktop's own.
    static void setInstance(UrlOpener *replacement);
};
