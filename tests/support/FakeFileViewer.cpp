/*
 * Records requests and opens nothing; clear() empties both records but keeps the set open result.
 */
#include "FakeFileViewer.h"

void FakeFileViewer::revealAndSelect(const QStringList &paths)
{
    m_revealedPaths.append(paths);
}

bool FakeFileViewer::openWithDefaultApp(const QString &path)
{
    m_openedPaths.append(path);
    return m_openResult;
}

void FakeFileViewer::clear()
{
    m_revealedPaths.clear();
    m_openedPaths.clear();
}
