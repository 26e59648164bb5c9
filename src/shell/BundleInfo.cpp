#include "BundleInfo.h"

#include <QCoreApplication>

namespace {

QVariant s_replacement;

} // namespace

QVariantMap BundleInfo::infoDictionary()
{
    if (s_replacement.isValid())
        return s_replacement.toMap();
    QVariantMap info;
    info.insert(QLatin1String(VersionKey), QStringLiteral(QUILLMERE_VERSION));
#ifdef QUILLMERE_BUILD
    info.insert(QLatin1String(BuildKey), QStringLiteral(QUILLMERE_BUILD));
#endif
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
