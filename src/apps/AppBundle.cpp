/*
 * Turns a folder path into a bundle value. `open` checks that the path's target is a folder and
 * loads the string values of Contents/Info.plist into a hash. `value`, `identifier` and
 * `displayName` then answer from that hash. `loadIcon` reads the icon file from
 * Contents/Resources.
 */
#include "apps/AppBundle.h"

#include "apps/AppIconFile.h"
#include "platform/FileStatus.h"
#include "platform/PropertyListReader.h"

std::optional<AppBundle> AppBundle::open(const QString &path)
{
    if (!FileStatus::ofTarget(path).isDirectory())
        return std::nullopt;
    AppBundle bundle;
    bundle.m_path = path;
    if (std::optional<QHash<QString, QString>> values =
            PropertyListReader::readStrings(path + QLatin1String("/Contents/Info.plist")))
        bundle.m_values = std::move(*values);
    return bundle;
}

QString AppBundle::fileBaseName() const
{
    // "/Apps/Foo.app" gives "Foo.app"; with no slash, lastIndexOf returns -1, so the whole path is
    // kept.
    const QString name = m_path.mid(m_path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 keeps a name that only starts with a dot whole (".app" stays ".app"), while
    // "Foo.app" gives "Foo".
    return dot > 0 ? name.left(dot) : name;
}

QString AppBundle::displayName() const
{
    if (const std::optional<QString> name = value(QStringLiteral("CFBundleName")))
        return *name;
    if (const std::optional<QString> name = value(QStringLiteral("CFBundleDisplayName")))
        return *name;
    return fileBaseName();
}

std::optional<QString> AppBundle::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return found.value();
}

QImage AppBundle::loadIcon() const
{
    QString file = value(QStringLiteral("CFBundleIconFile")).value_or(QString());
    // Only a plain file name is read: one with a slash, or "." or "..", would reach outside
    // Contents/Resources.
    if (file.isEmpty() || file.contains(u'/') || file == QLatin1String("..") || file == QLatin1String("."))
        return {};
    if (!file.contains(u'.'))
        file += QLatin1String(".icns");
    return AppIconFile::load(m_path + QLatin1String("/Contents/Resources/") + file);
}
