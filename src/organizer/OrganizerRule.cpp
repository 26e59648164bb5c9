/*
 * Decides whether a loose file falls under a rule, and supplies the rule's fixed tables: the match
 * types, their titles and the six built-in rules. matches() dispatches on matchType. The size and
 * age tests read the rule's text with parseWholeNumber and scale it with saturating arithmetic, so
 * huge values reach a limit instead of wrapping. The built-in rules take their ids from a table
 * made once per process, so each call to defaultRules yields the same ids.
 */
#include "OrganizerRule.h"

#include "foundation/Color.h"
#include "foundation/FileSystemService.h"
#include "platform/KnownFolders.h"

#include <array>
#include <limits>

namespace {

using UserFolder = KnownFolders::UserFolder;

constexpr qint64 BytesPerMegabyte = 1048576;
constexpr qint64 MillisecondsPerDay = qint64(86400) * 1000;

// On overflow this returns the limit on the side of value's sign, given the positive factor that
// both callers pass. For example, 10^13 MB times 1048576 passes the qint64 maximum, so the bound
// becomes that maximum and no file size is greater.
qint64 saturatingProduct(qint64 value, qint64 factor)
{
    qint64 product = 0;
    if (!__builtin_mul_overflow(value, factor, &product))
        return product;
    return value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// a - b can overflow upward only when b is negative, and downward only when b is positive, which
// decides the limit. A huge age makes the cut-off the minimum, so no modification time falls
// before it.
qint64 saturatingDifference(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Strips only spaces and tabs from both ends, unlike QString::trimmed, which also removes newlines
// and other whitespace.
QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text.at(start)))
        ++start;
    while (end > start && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The table is made on the first call, which C++ makes thread-safe for a function-local static,
// and then kept for the process. Index i belongs to built-in row i, so the table needs at least as
// many entries as defaultRules has rows, or at() throws.
const std::array<QUuid, 6> &builtInIds()
{
    static const std::array<QUuid, 6> ids = [] {
        std::array<QUuid, 6> made;
        for (QUuid &id : made)
            id = QUuid::createUuid();
        return made;
    }();
    return ids;
}

} // namespace

QList<OrganizerRule::MatchType> OrganizerRule::allMatchTypes()
{
    return {MatchType::Extension, MatchType::NameContains, MatchType::NamePrefix, MatchType::SizeGreaterThan,
            MatchType::OlderThan};
}

QString OrganizerRule::title(MatchType type)
{
    switch (type) {
    case MatchType::Extension:
        return QStringLiteral("File Extension");
    case MatchType::NameContains:
        return QStringLiteral("Name Contains");
    case MatchType::NamePrefix:
        return QStringLiteral("Name Starts With");
    case MatchType::SizeGreaterThan:
        return QStringLiteral("Size Greater Than (MB)");
    case MatchType::OlderThan:
        return QStringLiteral("Older Than (days)");
    }
    return {};
}

std::optional<OrganizerRule::MatchType> OrganizerRule::matchTypeFromTitle(const QString &title)
{
    // The lookup runs back through title(), so the titles must stay distinct; an unknown title
    // gives nullopt.
    for (MatchType type : allMatchTypes()) {
        if (OrganizerRule::title(type) == title)
            return type;
    }
    return std::nullopt;
}

QList<OrganizerRule> OrganizerRule::defaultRules()
{
    return defaultRules(KnownFolders::fromEnvironment());
}

QList<OrganizerRule> OrganizerRule::defaultRules(const KnownFolders &folders)
{
    const QString pictures = folders.userFolder(UserFolder::Pictures);
    const QString documents = folders.userFolder(UserFolder::Documents);
    struct Row {
        const char16_t *name;
        MatchType type;
        const char16_t *value;
        QString destination;
        const char *icon;
        const char *color;
    };
    const Row rows[] = {
        {u"Images \u2192 Pictures", MatchType::Extension, u"jpg,jpeg,png,gif,heic,webp,svg", pictures, "photo.fill",
         "3fb950"},
        {u"Documents \u2192 Documents", MatchType::Extension, u"pdf,doc,docx,txt,md,rtf,xls,xlsx,ppt,pptx", documents,
         "doc.fill", "58a6ff"},
        {u"Videos \u2192 Videos", MatchType::Extension, u"mp4,mov,avi,mkv,wmv", folders.userFolder(UserFolder::Videos),
         "film.fill", "a371f7"},
        {u"Music \u2192 Music", MatchType::Extension, u"mp3,wav,flac,aac,m4a", folders.userFolder(UserFolder::Music),
         "music.note", "d29922"},
        {u"Archives \u2192 Archives", MatchType::Extension, u"zip,tar,gz,rar,dmg,7z",
         documents + QStringLiteral("/Archives"), "doc.zipper", "da3633"},
        {u"Screenshots \u2192 Screenshots", MatchType::NamePrefix, u"Screenshot",
         pictures + QStringLiteral("/Screenshots"), "camera.fill", "39d2c0"},
    };
    QList<OrganizerRule> rules;
    // Row i takes builtInIds()[i], so reordering the rows changes which id each built-in rule
    // carries.
    for (size_t i = 0; i < std::size(rows); ++i) {
        OrganizerRule rule;
        rule.id = builtInIds().at(i);
        rule.name = QString::fromUtf16(rows[i].name);
        rule.matchType = rows[i].type;
        rule.matchValue = QString::fromUtf16(rows[i].value);
        rule.destination = rows[i].destination;
        rule.icon = QString::fromLatin1(rows[i].icon);
        rule.color = Color::fromHex(QString::fromLatin1(rows[i].color));
        rules.append(rule);
    }
    return rules;
}

bool OrganizerRule::matches(const FileItem &file) const
{
    // Uses the current UTC time; the other overload takes now as an argument so the age test can
    // run against a fixed clock.
    return matches(file, QDateTime::currentDateTimeUtc());
}

bool OrganizerRule::matches(const FileItem &file, const QDateTime &now) const
{
    switch (matchType) {
    case MatchType::Extension: {
        const QString extension = FileSystemService::pathExtension(file.name);
        // Empty pieces go before trimming, so " , " keeps one blank piece and ",," keeps none.
        const QStringList pieces = matchValue.toLower().split(u',', Qt::SkipEmptyParts);
        // The pieces come from the lowered value, so "JPG, Png" gives "jpg" and " png". After
        // trimming, the second piece equals an extension "png".
        for (const QString &piece : pieces) {
            if (trimSpacesAndTabs(piece) == extension)
                return true;
        }
        return false;
    }
    case MatchType::NameContains:
        // Every name contains the empty string, so an empty value is refused here. NamePrefix
        // below has no such check, and an empty prefix matches every name.
        return !matchValue.isEmpty() && file.name.contains(matchValue, Qt::CaseInsensitive);
    case MatchType::NamePrefix:
        return file.name.toLower().startsWith(matchValue.toLower());
    case MatchType::SizeGreaterThan:
        // For example, "5" gives 5 × 1048576 = 5242880 bytes, and only larger files match. An
        // unparsable value counts as 0, so every non-empty file matches.
        return file.size > saturatingProduct(parseWholeNumber(matchValue), BytesPerMegabyte);
    case MatchType::OlderThan: {
        // For example, "30" gives 2592000000 ms, and a file matches when it was last modified more
        // than that before now.
        const qint64 age = saturatingProduct(parseWholeNumber(matchValue), MillisecondsPerDay);
        const qint64 cutOff = saturatingDifference(now.toMSecsSinceEpoch(), age);
        return file.modified.toMSecsSinceEpoch() < cutOff;
    }
    }
    return false;
}

QString OrganizerRule::shortName() const
{
    const qsizetype arrow = name.indexOf(QStringLiteral(" \u2192 "));
    return arrow < 0 ? name : name.left(arrow);
}

qint64 OrganizerRule::parseWholeNumber(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == text.size())
        return 0;
    // value collects the digits as a negative number and is negated at the end: "12" becomes -1,
    // then -12, and 12 is returned.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        // Built negative so the most negative number still fits.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, digit, &value))
            return 0;
    }
    if (negative)
        return value;
    // "9223372036854775808" without a minus reaches the minimum, whose negation does not fit, so
    // it counts as 0. "-9223372036854775808" is returned as it is.
    if (value == std::numeric_limits<qint64>::min())
        return 0;
    return -value;
}
