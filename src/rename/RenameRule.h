#pragma once

// One rule of the Bulk Rename chain: a plain value identified by its id. Every
// rule carries every field; a rule reads only the fields of its own type.
// apply() is pure: the date comes in with it.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

struct RenameRule {
    enum class RuleType { FindReplace, AddPrefix, AddSuffix, Sequential, DatePrefix, ChangeExtension };

    QUuid id;
    RuleType type = RuleType::FindReplace;
    QString find;
    QString replace;
    QString prefix;
    QString suffix;
    qint64 startNum = 1;
    qint64 padding = 3;
    QString seqPrefix = QStringLiteral("file_");
    bool seqReplaceWhole = false;
    QString newExt;

    // A rule with a fresh id and the values of a new rule.
    static RenameRule make(RuleType type);

    // The rule types in the order of the Add Rule menu.
    static QList<RuleType> allTypes();
    // The type's title, which is also its raw value.
    static QString title(RuleType type);
    static std::optional<RuleType> typeFromTitle(const QString &title);

    // The name after this rule. index is the entry's position in the listing;
    // dateText (see below), made once per computation so every name of one run
    // carries the same date, feeds Date Prefix.
    QString apply(const QString &name, qint64 index, const QString &dateText) const;
    // The rule's own input text has no characters (never for Sequential Numbers
    // and Date Prefix).
    bool isInputEmpty() const;

    // The extension is the text after the last ".", unless that dot is the name's
    // first or last character; base + "." + extension always rebuilds the name.
    struct NameParts {
        QString base;
        QString extension; // empty: the name has none
    };
    static NameParts split(const QString &name);

    // startNum + index as text, at least padding characters with the sign first
    // ("-05"), never more than 255 characters of padding; nothing when the sum
    // does not fit in 64 bits.
    static std::optional<QString> numberText(qint64 startNum, qint64 index, qint64 padding);

    // Date Prefix's text for a day, in the system locale.
    static QString dateText(const QDate &today);
};
Q_DECLARE_TYPEINFO(RenameRule, Q_RELOCATABLE_TYPE);
