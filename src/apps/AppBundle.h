#pragma once

// One ".app" bundle folder and the text values of its Contents/Info.plist. Opening and the icon read
// the disk on the calling thread (a worker). A plain value.

#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

class AppBundle
{
public:
    // Nothing when no folder is at the path (a link to one is followed). A missing or unreadable
    // Info.plist gives a bundle without values.
    static std::optional<AppBundle> open(const QString &path);

    QString path() const { return m_path; }
    // The file name without its extension.
    QString fileBaseName() const;
    // "CFBundleName", else "CFBundleDisplayName", else the file base name; an empty value is kept.
    QString displayName() const;
    std::optional<QString> value(const QString &key) const;
    std::optional<QString> identifier() const { return value(QStringLiteral("CFBundleIdentifier")); }

    // Contents/Resources/ + "CFBundleIconFile" (".icns" added when it has no extension), as AppIconFile
    // reads it; null when there is none or it cannot be decoded.
    QImage loadIcon() const;

private:
    QString m_path;
    QHash<QString, QString> m_values;
};
