#pragma once

// The user's running processes as the App Manager's running check needs them: the executable each was
// started from and, for a process inside a Flatpak sandbox, the app id its /.flatpak-info names.
// instance() reads /proc; tests install a fake. Safe from any thread.

#include <QList>
#include <QString>
#include <QStringList>

class RunningApplications
{
public:
    struct Process {
        QString executable;
        QString flatpakId; // empty outside a Flatpak sandbox
    };

    virtual ~RunningApplications() = default;

    // In the system's order.
    virtual QList<Process> processes() = 0;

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
