/*
 * Keeps the list QUILLMERE_TEST registrations append to, built on first use whichever file
 * registers first.
 */
#include "TestRegistry.h"

std::vector<std::pair<const char *, TestFactory>> &registeredTests()
{
    static std::vector<std::pair<const char *, TestFactory>> tests;
    return tests;
}
