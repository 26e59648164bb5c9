/*
 * Implements the rename rules as pure functions of a name. apply() dispatches on the rule's type
 * and reads only that type's fields, using split() to separate base from extension and
 * numberText() for Sequential Numbers. title() and typeFromTitle() map types to titles both ways,
 * and allTypes() fixes the order the search tries.
 */
#include "RenameRule.h"

#include "rename/RenameText.h"

#include <QLocale>

namespace {

// Cap on the padding numberText honours, whatever padding the rule holds.
constexpr qint64 MaxNumberLength = 255;

} // namespace

RenameRule RenameRule::make(RuleType type)
{
    RenameRule rule;
    // Each call draws a new id; every other field keeps the struct's default.
    rule.id = QUuid::createUuid();
    rule.type = type;
    return rule;
}

QList<RenameRule::RuleType> RenameRule::allTypes()
{
    return {RuleType::FindReplace, RuleType::AddPrefix, RuleType::AddSuffix, RuleType::Sequential, RuleType::DatePrefix,
            RuleType::ChangeExtension};
}

QString RenameRule::title(RuleType type)
{
    switch (type) {
    case RuleType::FindReplace:
        return QStringLiteral("Find & Replace");
    case RuleType::AddPrefix:
        return QStringLiteral("Add Prefix");
    case RuleType::AddSuffix:
        return QStringLiteral("Add Suffix");
    case RuleType::Sequential:
        return QStringLiteral("Sequential Numbers");
    case RuleType::DatePrefix:
        return QStringLiteral("Date Prefix");
    case RuleType::ChangeExtension:
        return QStringLiteral("Change Extension");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<RenameRule::RuleType> RenameRule::typeFromTitle(const QString &text)
{
    for (RuleType type : allTypes()) {
        // Linear search by title; text that matches no title gives nullopt.
        if (title(type) == text)
            return type;
    }
    return std::nullopt;
}

RenameRule::NameParts RenameRule::split(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at 0 or at the end gives no extension, so ".bashrc" and "notes." stay whole, while
    // "a.tar.gz" splits into "a.tar" and "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

std::optional<QString> RenameRule::numberText(qint64 startNum, qint64 index, qint64 padding)
{
    qint64 number = 0;
    // An overflowing sum yields nothing, and apply() then leaves the name unchanged.
    if (__builtin_add_overflow(startNum, index, &number))
        return std::nullopt;
    const bool negative = number < 0;
    // The magnitude of the smallest number does not fit in qint64.
    const quint64 magnitude = negative ? quint64(0) - quint64(number) : quint64(number);
    QString digits = QString::number(magnitude);
    // The sign takes one character of the width. For startNum -10, index 5 and padding 3, the
    // number is -5, the width is 2 and the digits become "05", giving "-05". A padding of zero or
    // less adds no zeros.
    const qint64 width = std::min(padding, MaxNumberLength) - (negative ? 1 : 0);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), u'0'));
    return negative ? u'-' + digits : digits;
}

QString RenameRule::dateText(const QDate &today)
{
    return QLocale::system().toString(today, QStringLiteral("yyyy-MM-dd"));
}

QString RenameRule::apply(const QString &name, qint64 index, const QString &dateText) const
{
    switch (type) {
    case RuleType::FindReplace:
        // Canonically equivalent spellings match, but only the matched text changes: on Linux a
        // composed and a decomposed spelling are two different names.
        return RenameText::replaceAll(name, find, replace);
    case RuleType::AddPrefix:
        return prefix + name;
    case RuleType::AddSuffix: {
        const NameParts parts = split(name);
        if (parts.extension.isEmpty())
            return name + suffix;
        // "report.pdf" with suffix "_v2" becomes "report_v2.pdf"; a name without an extension just
        // gets the suffix appended.
        return parts.base + suffix + u'.' + parts.extension;
    }
    case RuleType::Sequential: {
        const std::optional<QString> number = numberText(startNum, index, padding);
        if (!number)
            return name;
        const NameParts parts = split(name);
        // With seqPrefix "file_", startNum 1, index 0 and padding 3, "photo.jpg" gives
        // "file_001.jpg" when the whole name is replaced and "photofile_001.jpg" otherwise.
        QString result = seqReplaceWhole ? seqPrefix : parts.base + seqPrefix;
        result += *number;
        if (!parts.extension.isEmpty())
            result += u'.' + parts.extension;
        return result;
    }
    case RuleType::DatePrefix:
        return dateText + u'_' + name;
    case RuleType::ChangeExtension:
        if (newExt.isEmpty())
            return name;
        // Any old extension is swapped, and a name without one gains it, so "notes" with "txt"
        // becomes "notes.txt".
        return split(name).base + u'.' + newExt;
    }
    return name;
}

bool RenameRule::isInputEmpty() const
{
    switch (type) {
    case RuleType::FindReplace:
        return find.isEmpty();
    case RuleType::AddPrefix:
        return prefix.isEmpty();
    case RuleType::AddSuffix:
        return suffix.isEmpty();
    case RuleType::ChangeExtension:
        return newExt.isEmpty();
    case RuleType::Sequential:
    case RuleType::DatePrefix:
        return false;
    }
    return false;
}
