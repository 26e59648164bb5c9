/*
 * Keeps the list that QUILLMERE_RUN_CASE registrations fill, and finds the page the window shows.
 */
#include "RunCase.h"

#include "shell/MainContentView.h"
#include "shell/MainWindow.h"

std::vector<std::pair<const char *, RunCaseFactory>> &registeredRunCases()
{
    // A function-local static is built on first use, whichever file's registration runs first.
    static std::vector<std::pair<const char *, RunCaseFactory>> cases;
    return cases;
}

QWidget *RunCase::shownPage(const MainWindow &window)
{
    return window.contentView()->mainContent()->pageView();
}
