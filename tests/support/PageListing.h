#pragma once

// Waits for what a page lists or previews on workers: the File Browser's listing and a large listing's order, Bulk
// Rename's names and its preview of many, the Organizer's preview. Each is true once that has come, false when it
// does not within a generous time. GUI thread.

class BulkRenameModel;
class FileBrowserModel;
class FileOrganizerModel;

namespace PageListing {

bool settled(const FileBrowserModel *model);
inline bool settled(const FileBrowserModel &model)
{
    return settled(&model);
}
bool settled(const BulkRenameModel &model);
bool settled(const FileOrganizerModel &model);

} // namespace PageListing
