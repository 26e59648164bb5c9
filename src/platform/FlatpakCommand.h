#pragma once

// Uninstalls a Flatpak app with the `flatpak` program through ProcessRunner (an argument vector, never a
// shell). The program is $QUILLMERE_FLATPAK when set, else `flatpak` on PATH. For the system
// installation Flatpak asks for an administrator through polkit by itself. Blocking: call it on a
// worker.

#include <QString>
#include <QStringList>

class FlatpakCommand
{
public:
    static constexpr char ProgramVariable[] = "QUILLMERE_FLATPAK";

    enum class Installation { User, System };

    struct Outcome {
        bool ok = false;
        QString message; // why it failed: Flatpak's own last line of error output, or ours
    };

    // Empty when there is none.
    static QString program();
    static QStringList uninstallArguments(const QString &appId, Installation installation);
    // Refuses an id that is not a valid Flatpak application id without running anything.
    static Outcome uninstall(const QString &appId, Installation installation);
};
