#pragma once

// One file of a preview with the rule that took it. A plain value.

#include "foundation/FileItem.h"
#include "organizer/OrganizerRule.h"

struct OrganizeItem {
    FileItem file;
    OrganizerRule rule;
};
