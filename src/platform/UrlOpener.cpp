/*
 * Serves a test replacement when one is set, otherwise one desktop opener made on first use and
 * never freed.
 */
#include "UrlOpener.h"

#include "DesktopUrlOpener.h"

#include <atomic>

namespace {
std::atomic<UrlOpener *> s_urlOpenerReplacement{nullptr};
} // namespace

UrlOpener &UrlOpener::instance()
{
    if (UrlOpener *replacement = s_urlOpenerReplacement.load())
        return *replacement;
    static UrlOpener *const desktop = new DesktopUrlOpener;
    return *desktop;
}

void UrlOpener::setInstance(UrlOpener *replacement)
{
    s_urlOpenerReplacement.store(replacement);
}
