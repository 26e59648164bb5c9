#pragma once

// Running processes on Linux, of this user only: the executable link /proc/PID/exe, and the sandbox file
// /proc/PID/root/.flatpak-info of the processes that run in a mount namespace other than ours (every
// Flatpak sandbox has its own; the rest of the user's processes are never looked into).

#include "platform/RunningApplications.h"

class ProcRunningApplications : public RunningApplications
{
public:
    QStringList executables() override;
    QStringList flatpakIds() override;
};
