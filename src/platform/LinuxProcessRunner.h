#pragma once

// The system process runner: posix_spawn with a pipe for standard output, each child in its own
// process group. Safe to use from many worker threads at once.

#include "platform/ProcessRunner.h"

class LinuxProcessRunner : public ProcessRunner
{
public:
    ProcessResult run(const QString &program, const QStringList &arguments, const ProcessTag &tag = {}) override;
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory = {}) override;
};
