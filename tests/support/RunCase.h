#pragma once

// One kind of run that changes files, driven through the main window as a user drives it, for the table of
// every run kind in tests/shell/tst_RunOwnership.cpp. Each area registers its kinds with QUILLMERE_RUN_CASE
// in a file of tests/shell (a static library would drop the registrations). Every check returns an empty
// text when it holds, else what is wrong.

#include "shell/SidebarItem.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class MainWindow;
class QWidget;

class RunCase
{
public:
    virtual ~RunCase() = default;

    // The page that starts the run.
    virtual SidebarItem page() const = 0;
    // Readies what the run acts on, with the page shown (an undo first runs its run to the end here).
    virtual QString prepare(MainWindow &window) = 0;
    // Starts the run from the shown page as a user would; its items are held by the table meanwhile.
    virtual QString start(MainWindow &window) = 0;
    // Whether the run's own service has it in flight.
    virtual bool isRunning() const = 0;
    // The shown page, built afresh, shows the run in flight and offers no way to start a second one.
    virtual QString checkShowsRun(MainWindow &window) = 0;
    // Asks the shown page for a second start in every way it offers (button, shortcut, menu, keyboard).
    virtual void tryStartAgain(MainWindow &window) = 0;
    // After the end, on a page built afresh: it shows the run's outcome and offers its undo, where it has one.
    virtual QString checkShowsOutcome(MainWindow &window) = 0;

    // The page shown in the window now.
    static QWidget *shownPage(const MainWindow &window);
};

using RunCaseFactory = std::function<std::unique_ptr<RunCase>()>;
std::vector<std::pair<const char *, RunCaseFactory>> &registeredRunCases();

struct RunCaseRegistration {
    RunCaseRegistration(const char *name, RunCaseFactory factory)
    {
        registeredRunCases().emplace_back(name, std::move(factory));
    }
};

#define QUILLMERE_RUN_CASE(Id, Name, Class) \
    static const RunCaseRegistration s_runCase_##Id(Name, [] { return std::unique_ptr<RunCase>(new Class); });
