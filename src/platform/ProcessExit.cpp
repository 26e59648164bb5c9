#include "ProcessExit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {

const pid_t programProcess = ::getpid();

std::atomic<ProcessExit::Step> endStep{nullptr};
std::atomic<ProcessExit::Step> stepAsideStep{nullptr};

// Made once and never destroyed: an end may come from any thread while statics are taken down.
std::mutex &endMutex()
{
    static std::mutex *const made = new std::mutex;
    return *made;
}

ProcessExit::ExitFunction &exitFunction()
{
    static auto *const made = new ProcessExit::ExitFunction;
    return *made;
}

[[noreturn]] void endWithoutHandlers(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}

void callExitFunction(int status)
{
    if (const ProcessExit::ExitFunction &replaced = exitFunction())
        replaced(status);
    else
        endWithoutHandlers(status);
}

// The end in progress on this thread: an exit() from inside it (a library it calls) goes straight on.
thread_local bool endingHere = false;

void runEnd()
{
    if (const ProcessExit::Step end = endStep.load())
        end();
}

} // namespace

void ProcessExit::setEnd(Step end, Step stepAside)
{
    stepAsideStep.store(stepAside);
    endStep.store(end);
}

void ProcessExit::exit(int status)
{
    if (const Step stepAside = stepAsideStep.load())
        stepAside();
    if (endingHere) {
        callExitFunction(status);
        return;
    }
    const std::lock_guard<std::mutex> lock(endMutex());
    endingHere = true;
    runEnd();
    callExitFunction(status);
    endingHere = false;
}

void ProcessExit::finish()
{
    if (endingHere)
        return;
    const std::lock_guard<std::mutex> lock(endMutex());
    endingHere = true;
    runEnd();
    endingHere = false;
}

void ProcessExit::endNow(int status)
{
    endWithoutHandlers(status);
}

void ProcessExit::setExitFunction(ExitFunction exit)
{
    const std::lock_guard<std::mutex> lock(endMutex());
    exitFunction() = std::move(exit);
}

// exit() as any library calls it (Qt's X11 plugin when the display is gone, or any other), on any thread, and as
// the program ends itself: the runs end their item and record it, and what is pending is written, before anything
// is taken down. Then the process ends right here with the status asked for: what the C library's exit() would take
// down next (exit handlers, statics) may still be in use by the GUI thread when another thread called it, or by the
// pages' widgets. A process that registered no end (a tool) and a child forked to start another program (it has none
// of the runs' workers) take the C library's.
extern "C" [[noreturn]] void exit(int status) noexcept
{
    using Exit = void (*)(int);
    static const Exit libraryExit = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
    if ((::getpid() != programProcess || !endStep.load()) && libraryExit)
        libraryExit(status);
    ProcessExit::exit(status);
    endWithoutHandlers(status);
    __builtin_unreachable();
}
