#include "BundleInfo.h"

#include "shell/BuildVersion.h"

#include <QCoreApplication>

namespace {

// Holds the test's replacement. A default-constructed QVariant is invalid, so the built-in
// dictionary is used until a valid replacement is stored.
QVariant s_bundleInfoReplacement;

} // namespace

QVariantMap BundleInfo::infoDictionary()
{
    if (s_bundleInfoReplacement.isValid())
        return s_bundleInfoReplacement.toMap();
    QVariantMap info;
    info.insert(QLatin1String(VersionKey), BuildVersion::version());
    info.insert(QLatin1String(BuildKey), BuildVersion::buildNumber());
#ifdef QUILLMERE_COPYRIGHT
    info.insert(QLatin1String(CopyrightKey), QStringLiteral(QUILLMERE_COPYRIGHT));
#endif
    return info;
}

void BundleInfo::setInfoDictionary(const QVariant &replacement)
{
    s_bundleInfoReplacement = replacement;
}

std::optional<QString> BundleInfo::text(const QVariantMap &info, const char *key)
{
    const QVariant value = info.value(QLatin1String(key));
    // Only a real QString counts. A number stored under the key yields nothing, not its converted
    // text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}
