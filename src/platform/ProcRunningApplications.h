#pragma once

// Running applications on Linux: the executable link /proc/<pid>/exe of every process of this user.

#include "platform/RunningApplications.h"

class ProcRunningApplications : public RunningApplications
{
public:
    QStringList bundlePaths() override;
};
