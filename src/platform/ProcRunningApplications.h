#pragma once

// Running processes on Linux: the executable link /proc/PID/exe and the Flatpak sandbox file
// /proc/PID/root/.flatpak-info of every process of this user.

#include "platform/RunningApplications.h"

class ProcRunningApplications : public RunningApplications
{
public:
    QList<Process> processes() override;
};
