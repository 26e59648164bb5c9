#pragma once

// Asks for administrator rights through polkit: /usr/bin/pkexec followed by the command's argv, run
// by the process runner (no shell). Exit code 126 means the user dismissed the prompt. The start of
// standard error is kept, so a failure carries pkexec's or the command's own message.

#include "platform/AdminRunner.h"

struct ProcessResult;

class PkexecAdminRunner : public AdminRunner
{
public:
    static constexpr qsizetype ErrorOutputLimit = 4096;

    AdminOutcome execute(const QStringList &argv) override;

    // How a finished command maps to an outcome; shared with the test runner that skips pkexec.
    static AdminOutcome outcomeFor(const ProcessResult &result, const QString &program);
};
