#pragma once

// The only formatter of byte counts: units of 1024 up to "TB", one decimal below 10, a full stop
// as decimal point whatever the locale. Safe from any thread.

#include <QString>

QString formatBytes(qint64 count);
