#pragma once

// Rules with their inputs filled in, for the Bulk Rename tests.

#include "rename/RenameRule.h"

#include <QMetaType>

Q_DECLARE_METATYPE(RenameRule)
Q_DECLARE_METATYPE(QList<RenameRule>)

namespace RenameTestRules {

inline RenameRule findReplace(const QString &find, const QString &replace)
{
    RenameRule rule = RenameRule::make(RenameRule::RuleType::FindReplace);
    rule.find = find;
    rule.replace = replace;
    return rule;
}

// The rule's one text input (prefix, suffix or new extension) set to text.
inline RenameRule withText(RenameRule::RuleType type, const QString &text)
{
    RenameRule rule = RenameRule::make(type);
    if (type == RenameRule::RuleType::AddPrefix)
        rule.prefix = text;
    else if (type == RenameRule::RuleType::AddSuffix)
        rule.suffix = text;
    else if (type == RenameRule::RuleType::ChangeExtension)
        rule.newExt = text;
    return rule;
}

inline RenameRule sequential(qint64 start = 1, qint64 padding = 3, bool whole = false)
{
    RenameRule rule = RenameRule::make(RenameRule::RuleType::Sequential);
    rule.startNum = start;
    rule.padding = padding;
    rule.seqReplaceWhole = whole;
    return rule;
}

} // namespace RenameTestRules
