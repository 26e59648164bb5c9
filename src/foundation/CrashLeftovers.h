#pragma once

// At a start, what crashed runs of this program left half done goes: their partial copies on any disk and
// the Trash records whose items never came (see LeftoverRecovery), each one logged. Runs on a worker: a
// big partial folder takes a while, and nothing waits for it (a run started meanwhile makes names of its
// own, and a name a crashed run used is left to it only while it is still taken).

class CrashLeftovers
{
public:
    // Starts removeNow() on JobPools::blocking().
    static void removeInBackground();
    // Blocking; what a start runs.
    static void removeNow();
};
