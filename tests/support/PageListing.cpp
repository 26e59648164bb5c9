/*
 * Polls each model's busy flags through QTest::qWaitFor, which keeps processing events between
 * checks so that worker results can arrive, for up to 30 seconds.
 */
#include "PageListing.h"

#include "browser/FileBrowserModel.h"
#include "organizer/FileOrganizerModel.h"
#include "rename/BulkRenameModel.h"

#include <QTest>

namespace {

// Thirty seconds, shared by all three waits.
constexpr int Patience = 30000;

} // namespace

bool PageListing::settled(const FileBrowserModel *model)
{
    // Both the listing and its ordering must have finished.
    return QTest::qWaitFor([model] { return !model->isListing() && !model->isOrdering(); }, Patience);
}

bool PageListing::settled(const BulkRenameModel &model)
{
    return QTest::qWaitFor([&model] { return !model.isLoading() && !model.isPreviewing(); }, Patience);
}

bool PageListing::settled(const FileOrganizerModel &model)
{
    return QTest::qWaitFor([&model] { return !model.isPreviewing(); }, Patience);
}
