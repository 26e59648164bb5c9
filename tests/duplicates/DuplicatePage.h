/*
 * Sets up the duplicate finder page over a fixture home for tests. It builds groups of identical
 * files, points HOME at the fixture, installs a fake Trash and file viewer, creates a
 * DuplicateService and shows a DuplicateFinderView over it. Tests call scan() first. They then
 * find rows by relative path with rowOf, read or flip keep marks with keepOf and toggle, and click
 * cards using geometry from DuplicateListView::cardRect. The fixture trees and environment are
 * declared before the service and view, so they are destroyed after them.
 */
#pragma once

#include "FakeFileViewer.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "MemoryLogSink.h"
#include "ScopedEnvironment.h"
#include "TestSettings.h"

#include "duplicates/DuplicateFinderView.h"
#include "duplicates/DuplicateListModel.h"
#include "duplicates/DuplicateListView.h"
#include "duplicates/DuplicateService.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <memory>

// A temporary home holding groups of identical files (group g: its copies' relative paths, content
// of `size` bytes all (g + 'a')), a service scanning it with no ignore rules, and the page over it.
struct DuplicatePage {
    FixtureTree home;
    FixtureTree outside;
    ScopedEnvironment env;
    TestSettings settings;
    FakeTrash trash;
    FakeFileViewer viewer;
    MemoryLogSink log;
    std::unique_ptr<DuplicateService> service;
    std::unique_ptr<DuplicateFinderView> view;

    explicit DuplicatePage(const QList<QStringList> &groups, qint64 size = 1000)
    {
        env.set("HOME", home.root().toUtf8());
        // The XDG variables are unset, so lookups that follow the XDG base directory rules fall
        // back to locations under the fixture HOME.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.set(name, std::nullopt);
        // The Trash lives in a second tree outside the home, so trashed files never sit inside the
        // folder being scanned.
        trash.setTrashFolder(outside.path("trash"));
        FileViewer::setInstance(&viewer);
        for (int g = 0; g < groups.size(); ++g) {
            for (const QString &relative : groups.at(g))
                home.file(relative, QByteArray(size, char('a' + g)));
        }
        service = std::make_unique<DuplicateService>();
        // A minimum of one byte lets small fixture files count as duplicates.
        service->setMinFileSize(1);
        view = std::make_unique<DuplicateFinderView>(*service);
        view->resize(1100, 700);
        view->show();
    }
    ~DuplicatePage()
    {
        // The view goes first, while the fake viewer it may use is still the installed instance;
        // the global instance is cleared afterwards.
        view.reset();
        FileViewer::setInstance(nullptr);
    }
    // A scan, then nothing marked.
    bool scan()
    {
        service->startScan();
        // Waits up to 20 s. selectNone runs even on a timeout, and the return value says whether
        // the scan actually ended.
        const bool done = QTest::qWaitFor([this] { return !service->isScanning(); }, 20000);
        service->selectNone();
        return done;
    }
    DuplicateListModel *model() const { return view->listModel(); }
    DuplicateListView *list() const { return view->listView(); }
    int rowOf(const QString &relative) const
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            // Rows are matched by absolute path under the fixture home; -1 means no row shows that
            // file.
            if (model()->index(row).data(DuplicateListModel::PathRole).toString() == home.path(relative))
                return row;
        }
        return -1;
    }
    bool keepOf(const QString &relative) const
    {
        for (const DuplicateFileGroup &group : service->groups()) {
            for (const DuplicateFileEntry &file : group.files) {
                if (file.path == home.path(relative))
                    return file.keep;
            }
        }
        // A path found in no group reads as kept.
        return true;
    }
    void toggle(const QString &relative)
    {
        const int row = rowOf(relative);
        view->toggleKeep(model()->groupIdAt(row), model()->fileIdAt(row));
    }
    QRect card(int row) const
    {
        const QModelIndex index = model()->index(row);
        // The card is computed from the row's visual rect with both flags false, and is marked as
        // last only for the final row.
        return DuplicateListView::cardRect(list()->visualRect(index), false, false, row == model()->rowCount() - 1);
    }
    void click(const QString &relative, const QPoint &at)
    {
        // Scrolls the row into view first, so `at` must be in viewport coordinates as they are
        // after scrolling.
        list()->scrollTo(model()->index(rowOf(relative)));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
    }
    void clickRow(const QString &relative) { click(relative, card(rowOf(relative)).center()); }
    QAbstractButton *confirmButton(const QString &text) const
    {
        for (QAbstractButton *button : view->confirmation()->buttons()) {
            if (button->text() == text)
                return button;
        }
        // Returns nullptr when the confirmation has no button with exactly that text.
        return nullptr;
    }

    // Three groups: two text copies, three images, two archives.
    static QList<QStringList> twoThreeTwo()
    {
        return {{"a/one.txt", "b/one.txt"}, {"a/two.jpg", "b/two.jpg", "c/two.jpg"}, {"a/three.zip", "b/three.zip"}};
    }
};
