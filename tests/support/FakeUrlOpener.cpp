/*
 * Records each URL in order and returns whatever setResult last stored.
 */
#include "FakeUrlOpener.h"

bool FakeUrlOpener::open(const QUrl &url)
{
    m_openedUrls.append(url);
    return m_result;
}
