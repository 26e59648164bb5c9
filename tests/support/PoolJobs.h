#pragma once

// What a test's fixture does before it goes: the jobs its test let start on the program's pools end first, so no job
// ever calls a fake, reads an environment or walks a folder that is gone. GUI thread.

class PoolJobs
{
public:
    // Lets every held run go, stops every measurement (its probes and walks), and waits, handling events meanwhile,
    // until no job of any pool runs. A job that never ends ends the test program with a message.
    static void waitForAll();
};
