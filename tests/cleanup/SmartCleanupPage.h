/*
 * Builds a Smart Cleanup page over a CleanupHome for widget tests. The constructor fills the
 * fixture tree, gives the fake size probe its sizes, fixes the model's clock and installs the fake
 * viewer and opener as the global instances. show() then makes the view and waits for the model's
 * scan to end. The remaining helpers act on a card by id: they open its preview, click one of its
 * rows, or add up what the cache files hold. The destructor drops the view before unsetting the
 * instances, so the view never outlives them.
 */
#pragma once

#include "CleanupHome.h"
#include "FakeFileViewer.h"
#include "FakeUrlOpener.h"

#include "cleanup/CleanupCategoryCard.h"
#include "cleanup/CleanupFileListView.h"
#include "cleanup/CleanupViewModel.h"
#include "cleanup/SmartCleanupView.h"
#include "platform/FileStatus.h"

#include <QDateTime>
#include <QTest>
#include <QToolButton>

#include <memory>

// A scanned home: "npm-cache" (safe, cacheFiles files of sizes 1, 2, ...), "trash" (unsafe, two
// files) and "old-downloads" (unsafe, one old file), then the page over it, shown.
struct SmartCleanupPage {
    CleanupHome home;
    FakeFileViewer viewer;
    FakeUrlOpener opener;
    CleanupViewModel model;
    QDateTime now = QDateTime::currentDateTimeUtc();
    std::unique_ptr<SmartCleanupView> view;

    explicit SmartCleanupPage(int cacheFiles = 3)
    {
        // Installed before any view exists, so whatever the page opens or reveals lands in these
        // fakes; the destructor undoes both.
        FileViewer::setInstance(&viewer);
        UrlOpener::setInstance(&opener);
        for (int i = 0; i < cacheFiles; ++i)
            home.tree.file(QStringLiteral(".cache/yarn/f%1").arg(i, 5, 10, QChar(u'0')), i + 1);
        home.tree.file(".local/share/Trash/files/t0 & co", 100);
        home.tree.file(".local/share/Trash/files/t1", 200);
        // One MiB, dated 40 days before the same `now` the model's clock returns.
        CleanupHome::setModified(home.tree.file("Downloads/old.iso", 1 << 20), now.addDays(-40));
        // What the fake probe reports, 3 MiB for the yarn folder and 2 MiB for the Trash, whatever
        // bytes the files really hold.
        home.sizes.setSize(home.path(".cache/yarn"), 3 << 20);
        home.sizes.setSize(home.trashFiles(), 2 << 20);
        model.setClock([this] { return now; });
    }
    ~SmartCleanupPage()
    {
        // Reset first so the view, built over the model and using the fakes, is gone while the
        // instances are still set.
        view.reset();
        FileViewer::setInstance(nullptr);
        UrlOpener::setInstance(nullptr);
    }
    bool show()
    {
        view = std::make_unique<SmartCleanupView>(model);
        view->resize(1100, 700);
        view->show();
        // False if the scan is still running after 10 s.
        return QTest::qWaitFor([this] { return !model.isScanning(); }, 10000);
    }
    CleanupCategoryCard *card(const QString &id) const { return view->card(id); }
    // The blocks the first count cache files hold.
    qint64 cacheBytes(int count) const
    {
        qint64 total = 0;
        // Sums the blocks FileStatus reports, not the 1, 2, 3 ... bytes written, using the same
        // name pattern as the constructor.
        for (int i = 0; i < count; ++i)
            total += FileStatus::of(home.path(QStringLiteral(".cache/yarn/f%1").arg(i, 5, 10, QChar(u'0')))).allocated;
        return total;
    }
    bool expand(const QString &id)
    {
        QTest::mouseClick(card(id)->previewButton(), Qt::LeftButton);
        // True once the model holds a preview list for id, within 5 s.
        return QTest::qWaitFor([this, id] { return model.previewFiles().contains(id); }, 5000);
    }
    void clickRow(const QString &id, int row, bool onReveal = false)
    {
        CleanupFileListView *list = card(id)->fileList();
        // visualRect is in viewport coordinates, which is why the click goes to the viewport;
        // onReveal aims at the row's reveal area instead.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          onReveal ? CleanupFileListView::revealRect(rect).center() : rect.center());
    }
};
