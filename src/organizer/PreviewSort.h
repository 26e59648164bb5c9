#pragma once

// The order of files inside a preview group. The raw value is the title the sort control shows.

#include <QList>
#include <QString>

enum class PreviewSort { Name, Size };

inline QList<PreviewSort> allPreviewSorts()
{
    return {PreviewSort::Name, PreviewSort::Size};
}

inline QString previewSortTitle(PreviewSort sort)
{
    return sort == PreviewSort::Name ? QStringLiteral("Name") : QStringLiteral("Size");
}
