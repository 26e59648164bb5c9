#pragma once

// The File Browser page over a temporary HOME, and the clicks and menu look-ups its view tests share. The
// names live in a namespace of their own: a test file takes the ones it uses with using-declarations, so the
// unity build keeps it apart from files that have helpers of the same name.

#include "FakeFileViewer.h"
#include "FakeSizeProbe.h"
#include "FakeTerminalLauncher.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "PoolJobs.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestSettings.h"

#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserView.h"
#include "browser/FileItemView.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"

#include <QAction>
#include <QMenu>
#include <QSemaphore>
#include <QSet>
#include <QTest>

#include <memory>

namespace FileBrowserFixture {

// Until the folder's listing, and a large listing's order, have come (false when they never do).
inline bool settled(const FileBrowserModel *model)
{
    return PageListing::settled(model);
}

// A page over a temporary HOME holding a folder and five text files, with every outside effect faked: folders measure 4
// KB at once (or wait at a gate), the Trash moves into a folder of its own, and the file viewer and terminal only
// record.
struct Fixture
{
    TestSettings settings;
    FixtureTree tree;
    TempFolder trashFolder;
    ScopedEnvironment environment;
    FakeSizeProbe du;
    std::shared_ptr<QSemaphore> gate;
    FakeTrash trash;
    FakeTerminalLauncher terminal;
    FakeFileViewer viewer;
    std::unique_ptr<FileBrowserView> page;

    Fixture()
    {
        du.setHandler([this](const QString &) {
            if (const std::shared_ptr<QSemaphore> held = gate)
                held->acquire();
            return qint64(4096);
        });
        trash.setTrashFolder(trashFolder.path());
        FileViewer::setInstance(&viewer);
        environment.set("HOME", FileName::encode(tree.root()));
        tree.folder("Docs");
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            tree.file(QString::fromLatin1(name), QByteArray("text of ") + name);
    }
    ~Fixture()
    {
        if (gate)
            gate->release(1000);
        page.reset();
        PoolJobs::waitForAll();
        FileViewer::setInstance(nullptr);
    }
    // Shows a new page on the home folder, active so that its keys work.
    bool open(const QSize &size = QSize(1100, 700))
    {
        page = std::make_unique<FileBrowserView>();
        page->resize(size);
        page->show();
        page->activateWindow();
        return QTest::qWaitForWindowActive(page.get()) && settled(page->model());
    }
    FileBrowserModel *model() const { return page->model(); }
    QString path(const QString &relative) const { return tree.path(relative); }
    FileItem item(const QString &relative) const
    {
        const FileBrowserModel *browser = model();
        return browser->items().value(browser->indexOfPath(path(relative)));
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (const FileItem &item : model()->filteredItems())
            names.append(item.name);
        return names;
    }
};

inline void click(FileItemView *view, const QString &path, Qt::KeyboardModifiers modifiers = {})
{
    const QRect rect = view->itemRect(path);
    QVERIFY2(!rect.isEmpty(), qPrintable(path));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
}

inline QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

inline QAction *action(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

inline QSet<QString> paths(const Fixture &fixture, const QStringList &relatives)
{
    QSet<QString> result;
    for (const QString &relative : relatives)
        result.insert(fixture.path(relative));
    return result;
}

} // namespace FileBrowserFixture
