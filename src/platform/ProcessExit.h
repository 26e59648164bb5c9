#pragma once

// How the process ends, whatever ends it: the program's exit() stands in for the C library's, so that a library
// that calls exit() on any thread, the end of main and every quit of the program take one path. That path runs the
// end the program registered (its runs end their item, what is pending is written) and then ends the process, one
// caller at a time: a second caller waits for the first, whose end is the process's. Knows nothing of what the end
// does; any thread.

#include <functional>

class ProcessExit
{
public:
    using Step = void (*)();
    using ExitFunction = std::function<void(int status)>;

    // end: what the program does before the process ends, on the calling thread (it touches no widget).
    // stepAside: what every caller does first, before it waits for another caller's end (a run's own worker records
    // its run there, so that the end, which waits for the runs, does not wait for it). Either may be null. Until an
    // end is registered, exit() is the C library's.
    static void setEnd(Step end, Step stepAside);

    // Ends the process: stepAside, then, one caller at a time, the end and the exit function. Returns only when
    // tests replaced that function.
    static void exit(int status);
    // The end alone, for a process that is told it will be ended at once (its display went away); the exit that
    // follows runs it again, which then finds nothing left to do.
    static void finish();

    // Tests and tools replace the process's exit (normally: endNow). Empty restores it.
    static void setExitFunction(ExitFunction exit);
    // Ends the process at once, every stdio stream flushed and nothing else run: what a replaced exit does last.
    [[noreturn]] static void endNow(int status);
};
