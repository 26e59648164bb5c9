/*
 * Builds Info.plist bytes with libplist and writes them into a bundle folder. encode() turns a map
 * into a plist dictionary; make() creates Contents and writes encode()'s output; the three-value
 * overload fills the usual keys and calls the map overload.
 */
#include "AppBundleFixture.h"

#include <QDir>
#include <QFile>

#include <plist/plist.h>

#include <cstdlib>

QByteArray AppBundleFixture::encode(const QVariantMap &values, Format format)
{
    plist_t root = plist_new_dict();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QByteArray key = it.key().toUtf8();
        // Only int values become plist integers; every other value is written as its string form.
        if (it.value().typeId() == QMetaType::Int)
            plist_dict_set_item(root, key.constData(), plist_new_uint(uint64_t(it.value().toInt())));
        else
            plist_dict_set_item(root, key.constData(), plist_new_string(it.value().toString().toUtf8().constData()));
    }
    // libplist hands over a buffer that is copied into the QByteArray and then released with
    // std::free.
    char *data = nullptr;
    uint32_t length = 0;
    if (format == Format::Xml)
        plist_to_xml(root, &data, &length);
    else
        plist_to_bin(root, &data, &length);
    const QByteArray encoded(data, qsizetype(length));
    std::free(data);
    plist_free(root);
    return encoded;
}

bool AppBundleFixture::make(const QString &bundlePath, const QVariantMap &values, Format format)
{
    // mkpath also succeeds when the folders already exist, and opening WriteOnly truncates an
    // Info.plist already there.
    if (!QDir().mkpath(bundlePath + QLatin1String("/Contents")))
        return false;
    QFile file(bundlePath + QLatin1String("/Contents/Info.plist"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = encode(values, format);
    // True only when every byte was written.
    return file.write(data) == data.size();
}

bool AppBundleFixture::make(const QString &bundlePath, const QString &name, const QString &identifier,
                            const QString &version, Format format)
{
    return make(bundlePath,
                {{QStringLiteral("CFBundleName"), name},
                 {QStringLiteral("CFBundleIdentifier"), identifier},
                 {QStringLiteral("CFBundleShortVersionString"), version}},
                format);
}
