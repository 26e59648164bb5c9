#include "BundleInfo.h"

#include "shell/BuildVersion.h"

#include <QCoreApplication>

namespace {

QVariant s_replacement;

} // namespace

QVariantMap BundleInfo::infoDictionary()
{
    if (s_replacement.isValid())
        return s_replacement.toMap();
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
    s_replacement = replacement;
}

std::optional<QString> BundleInfo::text(const QVariantMap &info, const char *key)
{
    const QVariant value = info.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}
