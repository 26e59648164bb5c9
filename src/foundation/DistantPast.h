#pragma once

// The one date that stands for "unknown": 1 January of year 1, UTC. Missing modification and
// creation dates take it, so sorting by date puts them first.

#include <QDateTime>

QDateTime distantPast();
