#pragma once

// The files one rule took in a preview, in preview order. A plain value.

#include "foundation/FileItem.h"
#include "organizer/OrganizerRule.h"

#include <QList>

struct PreviewGroup {
    OrganizerRule rule;
    QList<FileItem> files;
};
