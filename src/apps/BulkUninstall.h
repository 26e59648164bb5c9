#pragma once

// A bulk uninstall as a blocking stage for a worker: the first attempt of every checked app, then the
// administrator retries of the refused ones (a dismissed prompt ends them), with the history of the whole
// run recorded at once. Given a control, it counts the apps whose first attempt ended there and stops
// before its next app or retry once asked; the app in progress ends whole. Should the process end on its worker in
// the middle of it, the entries gathered so far and the one of the app in progress are recorded, once. Plain values
// in and out.

#include "apps/AppLocations.h"
#include "apps/RealInstalledApp.h"
#include "apps/UninstallResult.h"

#include <QList>
#include <QSet>
#include <QUuid>

class RunControl;

class BulkUninstall
{
public:
    struct Outcome {
        QSet<QUuid> uninstalled;
        UninstallResult result;
        // Apps a stop left as they were: never tried, or refused and never retried.
        qint64 left = 0;
    };

    // Who else uses an app's items is read from the applications under locations as each app's items move.
    static Outcome run(const QList<RealInstalledApp> &checked, const AppLocations &locations,
                       RunControl *control = nullptr);
};
