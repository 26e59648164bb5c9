/*
 * Reads each link from SettingsStore, falling back to the built-in address. The privacy and terms
 * pages are derived from the website setting.
 */
#include "ProgramLinks.h"

#include "platform/SettingsStore.h"

#include <QUrl>

namespace {

// contains() decides, not emptiness: a stored empty string wins over the built-in value.
QString setting(const char *key, const char *builtIn)
{
    const SettingsStore &store = SettingsStore::instance();
    const QString stored = store.stringValue(QLatin1String(key));
    return store.contains(QLatin1String(key)) ? stored : QString::fromLatin1(builtIn);
}

QString pageOfSite(const QString &page)
{
    const QUrl site(ProgramLinks::websiteURL());
    // An unusable site address gives an unusable page address; the opener then opens nothing.
    if (!site.isValid() || site.isRelative())
        return {};
    return site.resolved(QUrl(QStringLiteral("/") + page)).toString();
}

} // namespace

QString ProgramLinks::supportMailAddress()
{
    return setting(SupportMailAddressKey, DefaultSupportMailAddress);
}

QString ProgramLinks::websiteURL()
{
    return setting(WebsiteKey, DefaultWebsite);
}

QString ProgramLinks::privacyURL()
{
    return pageOfSite(QStringLiteral("privacy.html"));
}

QString ProgramLinks::termsURL()
{
    return pageOfSite(QStringLiteral("terms.html"));
}
