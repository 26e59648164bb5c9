#pragma once

// FileViewer that shows nothing and records every request.

#include "platform/FileViewer.h"

#include <QList>

class FakeFileViewer : public FileViewer
{
public:
    void revealAndSelect(const QStringList &paths) override;
    bool openWithDefaultApp(const QString &path) override;

    // One entry per revealAndSelect call.
    QList<QStringList> revealedPaths() const { return m_revealedPaths; }
    QStringList openedPaths() const { return m_openedPaths; }
    void clear();
    // What openWithDefaultApp returns; true unless set.
    void setOpenResult(bool result) { m_openResult = result; }

private:
    QList<QStringList> m_revealedPaths;
    QStringList m_openedPaths;
    bool m_openResult = true;
};
