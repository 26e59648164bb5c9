#pragma once

// The one version of the program: the CMake project's version and the build number (the commit count
// of the source tree, or "dev" when it was built outside a repository). About, Settings and the bug
// mail all read these, through BundleInfo.

#include <QString>

class BuildVersion
{
public:
    BuildVersion() = delete;

    static QString version();
    static QString buildNumber();
};
