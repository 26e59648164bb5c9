#include "apps/GhostRules.h"

#include "apps/AppNameIndex.h"

#include <algorithm>

namespace {

constexpr const char *SystemPrefixes[] = {"com.apple.",       "com.apple-",         "apple.",
                                          "group.com.apple.", "group.is.workflow.", "groups.com.apple."};
constexpr const char *SystemNames[] = {"crashreporter", "syncservices",        "quick look",          "icloud",
                                       "app store",     "compressor",          "motion",              "diskimages",
                                       "videosubscriptionsd", "networkserviceproxy", "animoji", "caches",
                                       ".ds_store",     ".localized",          "mozilla",             "io.branch"};
constexpr const char *ComponentPrefixes[] = {"com.crashlytics.", "io.branch.", "com.bugsnag.", "org.swift.swiftpm"};

// Second components under which unrelated makers publish, so that the component names no maker: the code forges
// and their page hosts (an app of the forge's user X is io.github.X.App), the desktop projects whose namespace
// holds apps of independent authors (org.gnome.Lollypop beside org.gnome.Nautilus), and the hubs. Forges and
// GNOME's "World" also nest in a desktop's namespace (org.gnome.gitlab.somas.Apostrophe, org.gnome.World.Secrets).
// A word here can only move a leftover from hidden to offered unticked, never to ticked.
constexpr const char *SharedNamespaces[] = {
    // Code forges and their page hosts.
    "github", "gitlab", "codeberg", "sourceforge", "sf", "framagit", "frama", "gitee", "bitbucket", "launchpad",
    "sourcehut", "srht", "gitea", "notabug", "pagure",
    // Desktop projects, and the namespace GNOME gives apps of independent authors.
    "gnome", "kde", "freedesktop", "gtk", "xfce", "mate", "lxqt", "elementary", "world",
    // App hubs.
    "flathub"};

// The desktop projects whose own components (frameworks, shells, settings) keep data under their namespace.
constexpr const char *DesktopNamespaces[] = {"org.kde",  "org.gnome",    "org.xfce",
                                             "org.mate", "org.cinnamon", "org.freedesktop"};

// A desktop whose own components keep data under its namespace, known by the desktop itself: the name its sessions
// give it (DesktopNames= of xsessions and wayland-sessions) and the desktop ids its shell and session packages
// install (Plasma's shell, GNOME Shell, Xfce's session, MATE's panel and session, Cinnamon's shell). An app of the
// namespace (Okular, Files) is none of these.
struct Desktop
{
    const char *space;
    const char *sessionNames[2];
    const char *shellIds[2];
};
constexpr Desktop Desktops[] = {
    {"org.kde", {"KDE", nullptr}, {"org.kde.plasmashell", nullptr}},
    {"org.gnome", {"GNOME", nullptr}, {"org.gnome.Shell", nullptr}},
    {"org.xfce", {"XFCE", nullptr}, {"xfce4-session-logout", "xfce-session-settings"}},
    {"org.mate", {"MATE", nullptr}, {"mate-panel", "mate-session-properties"}},
    {"org.cinnamon", {"X-Cinnamon", "Cinnamon"}, {"cinnamon", "cinnamon2d"}},
};

// The namespace of the desktop one of whose names (sessionNames or shellIds) is text, compared without case.
template<typename Names> QString desktopOf(const QString &text, Names Desktop::*names)
{
    for (const Desktop &desktop : Desktops) {
        for (const char *name : desktop.*names) {
            if (name && text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return QLatin1String(desktop.space);
        }
    }
    return QString();
}

qsizetype characterCount(const QString &text)
{
    return text.toUcs4().size();
}

bool startsWithAny(const QString &text, const auto &prefixes)
{
    for (const char *prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool anyContains(const QSet<QString> &texts, const QString &part)
{
    for (const QString &text : texts) {
        if (GhostRules::textContains(text, part))
            return true;
    }
    return false;
}

} // namespace

GhostRules::GhostRules(InstalledQuestion isBundleInstalled)
    : m_isBundleInstalled(std::move(isBundleInstalled))
{
}

QStringList GhostRules::components(const QString &text)
{
    return text.split(u'.', Qt::KeepEmptyParts);
}

bool GhostRules::textContains(const QString &text, const QString &part)
{
    return !text.isEmpty() && !part.isEmpty() && text.contains(part);
}

bool GhostRules::isPathComponent(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(QChar(u'\0'));
}

bool GhostRules::isReverseDomainId(QStringView name)
{
    qsizetype parts = 0;
    qsizetype start = 0;
    while (start <= name.size()) {
        qsizetype end = name.indexOf(u'.', start);
        if (end < 0)
            end = name.size();
        const QStringView part = name.sliced(start, end - start);
        if (part.isEmpty())
            return false;
        if (parts == 0) {
            if (part.size() < 2)
                return false;
            for (QChar c : part) {
                if (c.unicode() < u'a' || c.unicode() > u'z')
                    return false;
            }
        } else {
            const char16_t lead = part.front().unicode();
            if (!isAsciiLetter(lead) && lead != u'_')
                return false;
            for (QChar c : part) {
                const char16_t u = c.unicode();
                if (!isAsciiLetter(u) && !isAsciiDigit(u) && u != u'_' && u != u'-')
                    return false;
            }
        }
        ++parts;
        start = end + 1;
    }
    return parts >= 3;
}

bool GhostRules::isCandidateName(const QString &name)
{
    if (!isReverseDomainId(name))
        return false;
    const QString stripped = strippingContainerPrefix(name);
    return stripped.size() == name.size() || isReverseDomainId(stripped);
}

QString GhostRules::strippingContainerPrefix(const QString &text)
{
    const QStringList parts = components(text);
    if (parts.size() < 3)
        return text;
    const QString first = parts.first();
    const QString lowered = first.toLower();
    if (lowered == QLatin1String("group") || lowered == QLatin1String("groups"))
        return parts.mid(1).join(u'.');
    const QList<uint> characters = first.toUcs4();
    bool hasLetter = false;
    bool hasNumber = false;
    for (uint character : characters) {
        if (QChar::isLetter(character))
            hasLetter = true;
        else if (QChar::isNumber(character))
            hasNumber = true;
        else
            return text;
    }
    if (characters.size() > 5 && hasLetter && hasNumber)
        return parts.mid(1).join(u'.');
    return text;
}

bool GhostRules::isSharedNamespace(const QString &component)
{
    for (const char *name : SharedNamespaces) {
        if (component == QLatin1String(name))
            return true;
    }
    return false;
}

QString GhostRules::sharedNamespace(const QString &text)
{
    const QStringList parts = components(text.toLower());
    if (parts.size() < 3 || !isSharedNamespace(parts.at(1)))
        return QString();
    return parts.at(0) + u'.' + parts.at(1);
}

QString GhostRules::desktopNamespace(const QString &text)
{
    const QStringList parts = components(text.toLower());
    if (parts.size() < 3)
        return QString();
    const QString space = parts.at(0) + u'.' + parts.at(1);
    for (const char *name : DesktopNamespaces) {
        if (space == QLatin1String(name))
            return space;
    }
    return QString();
}

QString GhostRules::shellNamespace(const QString &id)
{
    return desktopOf(id.trimmed(), &Desktop::shellIds);
}

QString GhostRules::sessionNamespace(const QString &desktopName)
{
    return desktopOf(desktopName.trimmed(), &Desktop::sessionNames);
}

namespace {

// The index of the component that names the maker: the second, or the first past the shared namespaces that is
// not the last component; the last one when the namespaces run up to it.
qsizetype makerIndex(const QStringList &parts)
{
    qsizetype index = 1;
    while (index < parts.size() - 1 && GhostRules::isSharedNamespace(parts.at(index)))
        ++index;
    return index;
}

} // namespace

std::optional<QString> GhostRules::vendorPrefix(const QString &text)
{
    const QStringList parts = components(text.toLower());
    if (parts.size() < 3)
        return std::nullopt;
    return parts.mid(0, makerIndex(parts) + 1).join(u'.');
}

std::optional<QString> GhostRules::makerWord(const QString &text)
{
    const QStringList parts = components(text.toLower());
    if (parts.size() < 3)
        return std::nullopt;
    const qsizetype index = makerIndex(parts);
    // Past a namespace, the last component is the app's own name, not its maker's.
    if ((index > 1 && index == parts.size() - 1) || characterCount(parts.at(index)) < 4)
        return std::nullopt;
    return parts.at(index);
}

bool GhostRules::isExcludedIdentifier(const QString &text)
{
    const QString lowered = text.toLower();
    if (characterCount(lowered) <= 4)
        return true;
    const QString stripped = strippingContainerPrefix(lowered);
    if (startsWithAny(stripped, SystemPrefixes) || startsWithAny(lowered, SystemPrefixes))
        return true;
    for (const char *name : SystemNames) {
        if (lowered == QLatin1String(name))
            return true;
    }
    return startsWithAny(stripped, ComponentPrefixes);
}

bool GhostRules::isBundleInstalled(const QString &identifier) const
{
    return m_isBundleInstalled && m_isBundleInstalled(identifier);
}

bool GhostRules::askCached(const QString &identifier, LookupCache &cache) const
{
    const auto known = cache.constFind(identifier);
    if (known != cache.cend())
        return known.value();
    const bool installed = isBundleInstalled(identifier);
    cache.insert(identifier, installed);
    return installed;
}

bool GhostRules::matchesInstalledIdentifier(const QString &identifier, LookupCache &cache) const
{
    QStringList parts = components(identifier);
    while (parts.size() >= 3) {
        if (askCached(parts.join(u'.'), cache))
            return true;
        const QString last = parts.last();
        if (last.contains(u'-')) {
            const QStringList pieces = last.split(u'-');
            const QString stem = parts.mid(0, parts.size() - 1).join(u'.') + u'.';
            for (qsizetype k = pieces.size() - 1; k >= 1; --k) {
                if (askCached(stem + pieces.mid(0, k).join(u'-'), cache))
                    return true;
            }
        }
        parts.removeLast();
    }
    return false;
}

GhostRules::IdentifierIndex::IdentifierIndex(const QSet<QString> &identifiers)
    : m_identifiers(identifiers)
{
    for (const QString &identifier : identifiers) {
        for (qsizetype dot = identifier.indexOf(u'.'); dot >= 0; dot = identifier.indexOf(u'.', dot + 1))
            m_prefixes.insert(identifier.left(dot));
        for (const QString &word : AppNameIndex::words(identifier)) {
            QStringList &holders = m_byWord[word];
            if (holders.isEmpty() || holders.constLast() != identifier)
                holders.append(identifier);
        }
    }
}

bool GhostRules::IdentifierIndex::someHoldsWords(const QStringList &words, const QSet<QString> &except) const
{
    if (words.isEmpty())
        return false;
    const QStringList holders = m_byWord.value(words.first());
    return std::any_of(holders.cbegin(), holders.cend(), [&](const QString &identifier) {
        if (except.contains(identifier))
            return false;
        const QStringList own = AppNameIndex::words(identifier);
        return std::search(own.cbegin(), own.cend(), words.cbegin(), words.cend()) != own.cend();
    });
}

bool GhostRules::IdentifierIndex::isAboveOrBelow(const QString &text) const
{
    if (m_prefixes.contains(text))
        return true;
    for (qsizetype dot = text.indexOf(u'.'); dot >= 0; dot = text.indexOf(u'.', dot + 1)) {
        if (m_identifiers.contains(text.left(dot)))
            return true;
    }
    return false;
}

bool GhostRules::IdentifierIndex::someContains(const QString &part) const
{
    const auto known = m_contained.constFind(part);
    if (known != m_contained.cend())
        return *known;
    const bool contained = anyContains(m_identifiers, part);
    m_contained.insert(part, contained);
    return contained;
}

bool GhostRules::belongsToInstalledApp(const QString &candidate, LookupCache &cache,
                                       const QSet<QString> &installedIdentifiers,
                                       const QSet<QString> &vendorPrefixes) const
{
    return belongsToInstalledApp(candidate, cache, IdentifierIndex(installedIdentifiers), vendorPrefixes);
}

bool GhostRules::belongsToInstalledApp(const QString &candidate, LookupCache &cache, const IdentifierIndex &installed,
                                       const QSet<QString> &vendorPrefixes) const
{
    QString stripped = strippingContainerPrefix(candidate);
    if (stripped.endsWith(QLatin1String(".binarycookies")))
        stripped.chop(int(qstrlen(".binarycookies")));
    const QString lowered = stripped.toLower();
    if (matchesInstalledIdentifier(stripped, cache))
        return true;
    if (lowered != stripped && matchesInstalledIdentifier(lowered, cache))
        return true;
    if (installed.identifiers().contains(lowered))
        return true;
    // An extension or plug-in below an installed id, or the reverse.
    if (installed.isAboveOrBelow(lowered))
        return true;
    if (const std::optional<QString> vendor = vendorPrefix(lowered); vendor && vendorPrefixes.contains(*vendor))
        return true;
    if (const std::optional<QString> maker = makerWord(lowered))
        return installed.someContains(*maker);
    return false;
}

bool GhostRules::fuzzyMatchesInstalled(const QSet<QString> &installedNames, const QString &groupName,
                                       const QSet<QString> &installedIdentifiers, const QString &groupIdentifier)
{
    return fuzzyMatchesInstalled(AppNameIndex(installedNames), groupName, IdentifierIndex(installedIdentifiers),
                                 groupIdentifier);
}

bool GhostRules::fuzzyMatchesInstalled(const AppNameIndex &installedNames, const QString &groupName,
                                       const IdentifierIndex &installedIdentifiers, const QString &groupIdentifier,
                                       const QSet<QString> &ownNames, const QSet<QString> &ownIdentifiers,
                                       bool namedOnly)
{
    const QString lowered = groupIdentifier.toLower();
    if (installedNames.isName(groupName, ownNames)
        || (installedIdentifiers.identifiers().contains(lowered) && !ownIdentifiers.contains(lowered)))
        return true;
    // An app's data is often named after its maker's domain and its own short name ("com.pot-app.desktop"
    // of the app "pot") or its program ("com.gitbutler-tauri.app" of "gitbutler-tauri"): a component of the
    // identifier past its domain, whole or a word of it, that is an installed app's whole name.
    const QStringList parts = components(groupIdentifier);
    for (qsizetype i = 1; parts.size() >= 3 && i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (isSharedNamespace(part.toLower()))
            continue;
        if ((characterCount(part) >= 3 && installedNames.isName(part, ownNames))
            || installedNames.holdsHyphenatedName(part, ownNames))
            return true;
        QStringList words = AppNameIndex::words(part);
        for (const QString &word : AppNameIndex::caseWords(part)) {
            if (!words.contains(word))
                words.append(word);
        }
        for (const QString &word : std::as_const(words)) {
            if (characterCount(word) >= 3 && installedNames.isName(word, ownNames))
                return true;
        }
    }
    if (namedOnly)
        return false;
    // A name of 3 characters or fewer says too little: its likeness ends the question.
    if (installedNames.relatesByWords(groupName, ownNames))
        return characterCount(groupName) > 3;
    if (const std::optional<QString> maker = makerWord(lowered)) {
        const QStringList words = AppNameIndex::words(*maker);
        return !AppNameIndex::allGeneric(words) && installedIdentifiers.someHoldsWords(words, ownIdentifiers);
    }
    return false;
}

QString GhostRules::inferredAppName(const QString &identifier)
{
    const QStringList parts = components(identifier);
    if (parts.size() < 3)
        return identifier;
    // A last part that names no app in particular ("desktop" of org.telegram.desktop, "client" of
    // com.spotify.client) leaves the name to the part before it, above the top-level domain.
    const auto namesNone = [&parts](qsizetype at) {
        const QStringList words = AppNameIndex::words(parts.at(at));
        return !words.isEmpty() && AppNameIndex::allGeneric(words);
    };
    qsizetype named = parts.size() - 1;
    while (named > 1 && namesNone(named))
        --named;
    if (namesNone(named))
        named = parts.size() - 1;
    QString last = parts.at(named);
    last.replace(u'-', u' ').replace(u'_', u' ');
    QStringList words;
    for (const QString &piece : last.split(u' ', Qt::SkipEmptyParts)) {
        const QList<uint> characters = piece.toUcs4();
        const QString first = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), 1);
        words.append(first.toUpper() + piece.mid(first.size()));
    }
    return words.join(u' ');
}
