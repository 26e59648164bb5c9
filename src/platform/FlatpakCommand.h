#pragma once

// Uninstalls a Flatpak app with the `flatpak` program through ProcessRunner (an argument vector, never a
// shell), by the full ref of the deployment found on disk, so the deployed arch and branch go and nothing
// can read as an option; an app of a further system installation by that installation's name
// (--installation=NAME). The program is $QUILLMERE_FLATPAK when set, else `flatpak` on PATH. Flatpak runs
// without questions, so it cannot ask for an administrator itself: a system installation the user may not
// change fails with permissionDenied, and uninstallAsAdmin runs the same command through AdminRunner.
// Blocking: call it on a worker.

#include <QString>
#include <QStringList>

struct FlatpakDeployment;

class FlatpakCommand
{
public:
    static constexpr char ProgramVariable[] = "QUILLMERE_FLATPAK";

    enum class Installation { User, System };

    struct Outcome
    {
        bool ok = false;
        bool cancelled = false; // the administrator prompt was dismissed
        bool permissionDenied = false; // refused for lack of rights; an administrator may do it
        QString message; // why it failed: Flatpak's own last line of error output, or ours
    };

    // Empty when there is none.
    static QString program();
    // Why flatpak cannot be given name for a further installation of its own, as a clause ("its name is longer than
    // 80 characters"); empty when it can. flatpak skips an installations.d entry named "default", "user", "system",
    // nothing, more than 80 characters or anything but ASCII letters, digits, "-", "_" and ".", so such a name stands
    // for its own installations or for none.
    static QString nameRefusal(const QString &name);
    // A name as a message shows it: on one line, a long one cut short.
    static QString shownName(const QString &name);

    // name: a further system installation's, as installations.d names it; empty for the user's or the system's
    // own. Empty when the deployment's id, arch or branch is not valid, or the name is refused.
    static QStringList uninstallArguments(const FlatpakDeployment &app, Installation installation,
                                          const QString &name = {});
    // Refuses a deployment whose ref is not valid, or a name nameRefusal refuses, without running anything.
    static Outcome uninstall(const FlatpakDeployment &app, Installation installation, const QString &name = {});
    // A system installation's uninstall with administrator rights (the password prompt).
    static Outcome uninstallAsAdmin(const FlatpakDeployment &app, const QString &name = {});
    // Whether Flatpak's error text says the user lacks the rights (polkit's refusal, a denied write).
    static bool isPermissionError(const QString &message);
};
