#pragma once

// The hidden names a copy across file systems grows under, beside its target: ".quillmere-partial-" and one
// to sixteen lowercase hex digits. The names this process is writing or removing are held in one
// process-wide set, so two copies never share a name and a sweep never takes a copy in progress. A partial
// copy that a crash or a power cut left is removed the first time this process copies into its folder.
// Thread-safe.

#include <QByteArray>

class PartialCopies
{
public:
    // A fresh name, held for one copy of this process until destroyed.
    class Name
    {
    public:
        Name();
        ~Name();
        Name(const Name &) = delete;
        Name &operator=(const Name &) = delete;

        const QByteArray &bytes() const { return m_name; }

    private:
        QByteArray m_name;
    };

    static bool isPartialName(const QByteArray &name);

    // Removes every partial copy in folder that no copy of this process holds, through descriptors: a link
    // goes, never its target, and a tree goes without entering another mount or leaving the folder. Any
    // other name stays, and so does a partial another user owns (their copy may still be running) or one
    // that a run of another live process of ours names in its record (a second login's copy). A folder is
    // looked through once per process; a start removes what a crashed run named (LeftoverRecovery).
    static void removeLeftovers(const QByteArray &folder);

    // For tests: every folder is looked through again.
    static void forgetSweptFoldersForTesting();
};
