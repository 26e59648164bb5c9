#pragma once

// The program's own description, as a dictionary of texts under the keys the About window and
// the bug-report block look up: version, build number and copyright line. A value that is missing
// or not text is treated as absent by its reader, which then shows its own fallback.

#include <QString>
#include <QVariantMap>

#include <optional>

class BundleInfo
{
public:
    BundleInfo() = delete;

    static constexpr const char *VersionKey = "CFBundleShortVersionString";
    static constexpr const char *BuildKey = "CFBundleVersion";
    static constexpr const char *CopyrightKey = "NSHumanReadableCopyright";

    // What the build put in: the version and build number (BuildVersion) always, the copyright
    // when the build defines QUILLMERE_COPYRIGHT.
    static QVariantMap infoDictionary();
    // Tests install another dictionary; an invalid QVariant restores the built-in one.
    static void setInfoDictionary(const QVariant &replacement);

    // The value under key when it is text, else nothing.
    static std::optional<QString> text(const QVariantMap &info, const char *key);
};
