#include "FailureCauses.h"

#include <cerrno>

FailureCauses::Cause FailureCauses::causeOf(int errnoCode)
{
    switch (errnoCode) {
    case ENOSPC:
        return Cause::DiskFull;
    case EDQUOT:
        return Cause::QuotaExceeded;
    case EFBIG:
        return Cause::FileTooLarge;
    case EACCES:
        return Cause::PermissionDenied;
    case EPERM:
        return Cause::NotPermitted;
    case EROFS:
        return Cause::ReadOnly;
    case EIO:
        return Cause::InputOutput;
    case EEXIST:
    case ENOTEMPTY:
        return Cause::NameTaken;
    default:
        return Cause::None;
    }
}

FailureCauses::Cause FailureCauses::causeOf(const FileError &error)
{
    return causeOf(error.systemError());
}

QString FailureCauses::sentence(Cause cause, Target target)
{
    // Moving to the Trash frees nothing, and a Trash on a full disk has no room for its records.
    const QString trashFreesSpace =
        target == Target::Trash ? QStringLiteral(" Emptying the Trash frees space.") : QString();
    switch (cause) {
    case Cause::None:
        break;
    case Cause::DiskFull:
        return QStringLiteral("The disk is full.") + trashFreesSpace;
    case Cause::QuotaExceeded:
        return QStringLiteral("Your disk quota is used up.") + trashFreesSpace;
    case Cause::FileTooLarge:
        return QStringLiteral("A file size limit was reached.");
    case Cause::PermissionDenied:
        return QStringLiteral("Permission denied.");
    case Cause::NotPermitted:
        return QStringLiteral("Operation not permitted.");
    case Cause::ReadOnly:
        return QStringLiteral("Read-only file system.");
    case Cause::InputOutput:
        return QStringLiteral("The disk reported an input/output error.");
    case Cause::NameTaken:
        return QStringLiteral("An item with the same name is already there.");
    }
    return {};
}

QString FailureCauses::reasonOf(const FileError &error, Target target)
{
    const QString cause = sentence(causeOf(error), target);
    return cause.isEmpty() ? error.message : cause;
}

void FailureCauses::add(int errnoCode)
{
    const Cause cause = causeOf(errnoCode);
    if (m_count++ == 0)
        m_cause = cause;
    else if (cause != m_cause)
        m_mixed = true;
}

void FailureCauses::add(const FileError &error)
{
    add(error.systemError());
}

void FailureCauses::add(const FailureCauses &other)
{
    if (other.m_count == 0)
        return;
    if (m_count == 0) {
        *this = other;
        return;
    }
    m_count += other.m_count;
    m_mixed = m_mixed || other.m_mixed || other.m_cause != m_cause;
}

QString FailureCauses::appendedTo(const QString &text, Target target) const
{
    return joined(text, sentence(target));
}

QString FailureCauses::joined(const QString &text, const QString &sentence)
{
    if (sentence.isEmpty())
        return text;
    if (text.isEmpty())
        return sentence;
    return text + (text.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ")) + sentence;
}
