#pragma once

// UrlOpener that opens nothing and records every URL it was given.

#include "platform/UrlOpener.h"

#include <QList>

class FakeUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;

    QList<QUrl> openedUrls() const { return m_openedUrls; }
    void clear() { m_openedUrls.clear(); }
    // What open returns; true unless set.
    void setResult(bool result) { m_result = result; }

private:
    QList<QUrl> m_openedUrls;
    bool m_result = true;
};
