#pragma once

// The application bundles the user's running processes were started from. instance() reads /proc;
// tests install a fake. Safe from any thread.

#include <QStringList>

class RunningApplications
{
public:
    virtual ~RunningApplications() = default;

    // One bundle path per running process that has one, in the system's order (repeats possible).
    virtual QStringList bundlePaths() = 0;

    // The path up to and including its last component that ends in ".app"; empty when none does.
    static QString bundlePathOf(const QString &executablePath);

    static RunningApplications &instance();
    // For tests; nullptr restores the /proc reader.
    static void setInstance(RunningApplications *replacement);
};
