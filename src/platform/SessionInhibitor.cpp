/*
 * instance() gives the test replacement when one is set, otherwise one DesktopSessionInhibitor,
 * made on first use and never deleted.
 */
#include "SessionInhibitor.h"

#include "platform/DesktopSessionInhibitor.h"

namespace {

SessionInhibitor *replacementInhibitor = nullptr;

} // namespace

SessionInhibitor &SessionInhibitor::instance()
{
    if (replacementInhibitor)
        return *replacementInhibitor;
    static DesktopSessionInhibitor *const desktop = new DesktopSessionInhibitor;
    return *desktop;
}

void SessionInhibitor::setInstance(SessionInhibitor *replacement)
{
    replacementInhibitor = replacement;
}

#include "moc_SessionInhibitor.cpp"
