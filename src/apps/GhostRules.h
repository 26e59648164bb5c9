#pragma once

// The decisions of the ghost scan on single names: which Library names are worth a look, whether a name
// still belongs to an installed application, what a group is called and whether it resembles an
// installed application. Pure apart from the installed-bundle question it is given, whose answers a
// per-scan lookup cache keeps. Safe from any thread; a cache belongs to one scan.

#include "apps/AppNameIndex.h"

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
    // A reverse-domain id: three or more dot-separated parts, the first a top-level domain of two or more
    // lowercase ASCII letters, every part starting with an ASCII letter or "_" and holding only ASCII letters,
    // digits, "_" and "-". The desktop's own "-rc" files and caches named by hashes or machine triples have
    // dots too, but never this shape.
    static bool isReverseDomainId(QStringView name);
    // A name the ghost scan may look at: a reverse-domain id, also once a group prefix is taken off.
    static bool isCandidateName(const QString &name);

    static QString strippingContainerPrefix(const QString &text);
    // A component that is no maker but a place where many unrelated makers publish (a code forge, a desktop
    // project, a hub), as the second component of an id ("github" of io.github.foo.App); lower-cased.
    static bool isSharedNamespace(const QString &component);
    // The shared namespace an id lies in, its first two components lower-cased ("com.github"); empty when its
    // second component is none.
    static QString sharedNamespace(const QString &text);
    // The namespace of a desktop project an id lies in ("org.kde", "org.gnome", "org.xfce", "org.mate",
    // "org.cinnamon", "org.freedesktop"), lower-cased; empty for any other id.
    static QString desktopNamespace(const QString &text);
    // The one a desktop's data lies in whatever is installed: the freedesktop project's.
    static QString commonDesktopNamespace() { return QStringLiteral("org.freedesktop"); }
    // The namespace of the desktop whose shell or session the desktop id is ("org.kde" for org.kde.plasmashell,
    // "org.gnome" for org.gnome.Shell, "org.xfce" for xfce4-session-logout); empty for any other id, an app of the
    // namespace included.
    static QString shellNamespace(const QString &id);
    // The namespace of the desktop a session names in its DesktopNames= ("KDE", "GNOME", "XFCE", "MATE",
    // "X-Cinnamon"); empty for any other.
    static QString sessionNamespace(const QString &desktopName);
    // The maker of an id, lower-cased: its first two components ("com.vendor"), or past a shared namespace up
    // to the next component ("com.github.krtirtho" of com.github.KRTirtho.Spotube); absent below 3 components.
    static std::optional<QString> vendorPrefix(const QString &text);
    // The component the second-component rule compares, lower-cased: the second, or past a shared namespace the
    // maker's own word when a component still follows it; absent when shorter than 4 characters.
    static std::optional<QString> makerWord(const QString &text);
    static bool isExcludedIdentifier(const QString &text);

    // The installed identifiers prepared for the many questions of one scan: what lies below an id is a
    // look-up of its component prefixes, and which texts some id contains is remembered. Belongs to one scan
    // (one thread), like the lookup cache.
    class IdentifierIndex
    {
    public:
        explicit IdentifierIndex(const QSet<QString> &identifiers);
        const QSet<QString> &identifiers() const { return m_identifiers; }
        // Whether text begins with an id followed by ".", or an id begins with text followed by ".".
        bool isAboveOrBelow(const QString &text) const;
        // Whether some id contains part.
        bool someContains(const QString &part) const;
        // Whether some id other than except's holds words in a row among its own (AppNameIndex::words).
        bool someHoldsWords(const QStringList &words, const QSet<QString> &except = {}) const;

    private:
        QSet<QString> m_identifiers;
        QSet<QString> m_prefixes; // every id cut before each of its "."
        QHash<QString, QStringList> m_byWord; // each word → the ids holding it
        mutable QHash<QString, bool> m_contained;
    };

    bool isBundleInstalled(const QString &identifier) const;
    bool matchesInstalledIdentifier(const QString &identifier, LookupCache &cache) const;
    bool belongsToInstalledApp(const QString &candidate, LookupCache &cache, const QSet<QString> &installedIdentifiers,
                               const QSet<QString> &vendorPrefixes) const;
    // The same over an index a scan builds once.
    bool belongsToInstalledApp(const QString &candidate, LookupCache &cache, const IdentifierIndex &installed,
                               const QSet<QString> &vendorPrefixes) const;

    // Whether a group resembles an installed app (its name and identifier with their case, which tells where
    // words begin; installed names and ids are compared without case). It is named after one when its name or id
    // is an installed one, or a component of the id past its first (whole, joined or one of its words, of 3
    // characters or more) is an installed name, or holds an installed program's hyphenated name of six or more.
    // It is like one when its name and an installed name hold one another by whole words (names longer than 3
    // characters), or the maker's word of its id is a word of an installed id. Generic words and shared
    // namespaces never count.
    static bool fuzzyMatchesInstalled(const QSet<QString> &installedNames, const QString &groupName,
                                      const QSet<QString> &installedIdentifiers, const QString &groupIdentifier);
    // The same over indexes a scan builds once, against every installed app but one, whose own names and
    // identifiers (that no other app has) are left out: whether an item of that app resembles another. With
    // namedOnly, only another app named by it counts (an item named by its app's own id).
    static bool fuzzyMatchesInstalled(const AppNameIndex &installedNames, const QString &groupName,
                                      const IdentifierIndex &installedIdentifiers, const QString &groupIdentifier,
                                      const QSet<QString> &ownNames = {}, const QSet<QString> &ownIdentifiers = {},
                                      bool namedOnly = false);
    // The name a group of identifier goes by: its last part in words, capitalised ("com.vendor.my-cool_app" is
    // "My Cool App"), or the part before it when the last names no app in particular (AppNameIndex::isGenericWord:
    // "org.telegram.desktop" is "Telegram"); an identifier of fewer than three parts as it stands.
    static QString inferredAppName(const QString &identifier);

private:
    bool askCached(const QString &identifier, LookupCache &cache) const;

    InstalledQuestion m_isBundleInstalled;
};
