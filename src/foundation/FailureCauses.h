#pragma once

// Why the items a run could not change stayed, said only when one reason explains them all: each failed item is
// counted with the system error it met (none for a reason of the run's own, such as an item changed since the scan),
// and the reason is named when every failure had that very cause. Every run kind phrases its cause here. A plain
// value; any thread.

#include "foundation/FileError.h"

#include <QMetaType>
#include <QString>

class FailureCauses
{
public:
    enum class Cause {
        None,
        DiskFull,
        QuotaExceeded,
        FileTooLarge,
        PermissionDenied,
        NotPermitted,
        ReadOnly,
        InputOutput,
        NameTaken
    };
    // Where the run moves items: a Trash on a full disk cannot take them until it is emptied.
    enum class Target { Trash, Elsewhere };

    // The cause of a system error; None for an error that names no cause of its own (a missing item is done, not
    // failed).
    static Cause causeOf(int errnoCode);
    // POSIX errors by their code; the program's own errors name no cause.
    static Cause causeOf(const FileError &error);
    // "The disk is full." or, moving to the Trash, "The disk is full. Emptying the Trash frees space."; empty for None.
    static QString sentence(Cause cause, Target target);
    // Why one item stayed: its cause's sentence, else the error's own message.
    static QString reasonOf(const FileError &error, Target target);

    // One failed item, with the system error it met (0: a reason of the run's own).
    void add(int errnoCode);
    void add(const FileError &error);
    void add(const FailureCauses &other);

    qint64 count() const { return m_count; }
    // The cause every failure had; None without failures, or when they had different or no causes.
    Cause common() const { return m_mixed ? Cause::None : m_cause; }
    QString sentence(Target target) const { return sentence(common(), target); }
    // text followed by the common cause's sentence, when there is one.
    QString appendedTo(const QString &text, Target target) const;
    // text, a full stop unless it ends with one, and sentence; either alone when the other is empty.
    static QString joined(const QString &text, const QString &sentence);

    bool operator==(const FailureCauses &other) const = default;

private:
    qint64 m_count = 0;
    Cause m_cause = Cause::None;
    bool m_mixed = false;
};

Q_DECLARE_METATYPE(FailureCauses)
