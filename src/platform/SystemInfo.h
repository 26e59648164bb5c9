#pragma once

// What the program tells about the machine it runs on (bug reports, the About window).
// Implementations may be called from any thread.

#include <QString>

class SystemInfo
{
public:
    virtual ~SystemInfo() = default;

    // The hardware model, e.g. "ThinkPad X13 Gen 2"; empty when unknown.
    virtual QString machineModel() const = 0;
    // The distribution's name and version, e.g. "Debian GNU/Linux" and "12"; empty when unknown.
    virtual QString osName() const = 0;
    virtual QString osVersion() const = 0;

    static SystemInfo &instance();
    // Not owned; nullptr restores the machine's own.
    static void setInstance(SystemInfo *replacement);
};
