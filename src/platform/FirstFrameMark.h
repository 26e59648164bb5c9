#pragma once

// For the start-up benchmark (bench/bench_startup.cpp): when QUILLMERE_FIRST_FRAME_FILE names a file, the first call
// in the process writes the monotonic clock (CLOCK_MONOTONIC, in nanoseconds, as decimal text) to it. Without the
// variable it does nothing. GUI thread.

#include <QtGlobal>

class FirstFrameMark
{
public:
    FirstFrameMark() = delete;

    static void note();
    static qint64 monotonicNanoseconds();

    static constexpr char Variable[] = "QUILLMERE_FIRST_FRAME_FILE";
};
