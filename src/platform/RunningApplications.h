#pragma once

// The user's running processes as the App Manager's running check needs them: the executables they were
// started from and the app ids of the Flatpak sandboxes among them. instance() reads /proc; tests install
// a fake. Safe from any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

class RunningApplications
{
public:
    virtual ~RunningApplications() = default;

    // The executable of each process, in the system's order (repeats possible).
    virtual QStringList executables() = 0;
    // The ids the sandboxes' /.flatpak-info files name, each once. Looks into other processes' file
    // systems: call it on a worker.
    virtual QStringList flatpakIds() = 0;

    // One bundle path per running process that has one, in the system's order (repeats possible).
    QStringList bundlePaths();

    // The path up to and including its last component that ends in ".app"; empty when none does.
    static QString bundlePathOf(const QString &executablePath);
    // The "name" of the [Application] group of a .flatpak-info file; empty when it has none.
    static QString flatpakIdOf(const QByteArray &flatpakInfo);

    static RunningApplications &instance();
    // For tests; nullptr restores the /proc reader.
    static void setInstance(RunningApplications *replacement);
};
