#include "apps/RealInstalledApp.h"

#include "apps/SaturatingSum.h"

qint64 RealInstalledApp::totalSize() const
{
    qint64 total = size;
    for (qint64 part : {cacheSize, preferencesSize, supportSize, containerSize})
        total = saturatingAdd(total, part);
    return total;
}
