#pragma once

// The decisions of the ghost scan on single names: which Library names are worth a look, whether a name
// still belongs to an installed application, what a group is called and whether it resembles an
// installed application. Pure apart from the installed-bundle question it is given, whose answers a
// per-scan lookup cache keeps. Safe from any thread; a cache belongs to one scan.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class GhostRules
{
public:
    using LookupCache = QHash<QString, bool>;
    using InstalledQuestion = std::function<bool(const QString &identifier)>;

    // The question asked of the installed-bundle index for one exact identifier.
    explicit GhostRules(InstalledQuestion isBundleInstalled);

    // The pieces between "." characters, empty pieces included.
    static QStringList components(const QString &text);
    // Substring test where an empty text is contained in nothing and contains nothing.
    static bool textContains(const QString &text, const QString &part);
    // Whether a name can be one component of a path: not empty, "." or "..", and no "/" or NUL.
    static bool isPathComponent(const QString &name);

    static QString strippingContainerPrefix(const QString &text);
    static std::optional<QString> vendorPrefix(const QString &text);
    static bool isExcludedIdentifier(const QString &text);

    bool isBundleInstalled(const QString &identifier) const;
    bool matchesInstalledIdentifier(const QString &identifier, LookupCache &cache) const;
    bool belongsToInstalledApp(const QString &candidate, LookupCache &cache, const QSet<QString> &installedIdentifiers,
                               const QSet<QString> &vendorPrefixes) const;

    static bool fuzzyMatchesInstalled(const QSet<QString> &installedNames, const QString &groupName,
                                      const QSet<QString> &installedIdentifiers, const QString &groupIdentifier);
    static QString inferredAppName(const QString &identifier);


private:
    bool askCached(const QString &identifier, LookupCache &cache) const;

    InstalledQuestion m_isBundleInstalled;
};
