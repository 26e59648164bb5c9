#pragma once

// Runs one command with administrator rights, for moves the user's own rights cannot make. Blocking:
// call it from a worker. instance() asks through polkit (pkexec); tests install a fake.

#include <QByteArray>
#include <QString>
#include <QStringList>

class Trash;

struct AdminOutcome {
    bool ok = false;
    bool cancelled = false; // the user dismissed the password prompt
    int exitCode = -1;
    QString message;
    QByteArray errorOutput; // the start of what pkexec or the command wrote to standard error
    int errorCode = 0; // errno of a failure before any command ran (the Trash could not reserve a name)
};

class AdminRunner
{
public:
    virtual ~AdminRunner() = default;

    // argv[0] is the program's full path; every element reaches it as one argument, never through a shell.
    virtual AdminOutcome execute(const QStringList &argv) = 0;

    // Moves path into a freshly reserved name of the Trash on its own disk (the home Trash when it is
    // on the home's disk) with administrator rights, so mv never copies across disks. Nothing at
    // path (not even a dangling link) is a success that runs nothing. On failure or cancel the
    // reservation is given back and the item stays where it was.
    AdminOutcome moveToTrash(const QString &path, Trash &trash, QString *trashedPath = nullptr);

    static AdminRunner &instance();
    // For tests; nullptr restores the pkexec runner.
    static void setInstance(AdminRunner *replacement);
};
