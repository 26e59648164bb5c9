#pragma once

// Writes ".app" bundle folders for App Manager tests: Contents/Info.plist in XML or binary form from a
// table of values (texts, and integers to stand for values of another type), made with libplist at
// test time.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class AppBundleFixture
{
public:
    enum class Format { Xml, Binary };

    // The encoded property list of a dictionary of QString and int values.
    static QByteArray encode(const QVariantMap &values, Format format);

    // Makes bundlePath/Contents/Info.plist (and the folders) with the values; true on success.
    static bool make(const QString &bundlePath, const QVariantMap &values, Format format = Format::Xml);
    // The usual three values.
    static bool make(const QString &bundlePath, const QString &name, const QString &identifier,
                     const QString &version = QStringLiteral("1.0"), Format format = Format::Xml);
};
