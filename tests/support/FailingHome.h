#pragma once

// A temporary home whose Trash is the program's own (HOME in the tree, the XDG folders at their defaults), with a
// FailingFolder beside it for one cause, for the tests of what a failed move to the Trash says. Settings are kept
// apart. Everything is put back when it goes out of scope.

#include "FailingFolder.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TestSettings.h"

struct FailingHome
{
    TestSettings settings;
    FixtureTree tree;
    ScopedEnvironment environment;
    FailingFolder failing;

    explicit FailingHome(FailingFolder::Cause cause);
    // A file of size bytes in the failing folder.
    QString item(const QString &name, qint64 size);
};
