// Smart Cleanup's runs for the table of every run kind: a clean of a cache and the Trash, and emptying the Trash
// alone. Both age the list while the run goes, so the Dashboard shown meanwhile asks for a scan that must wait.

#include "FakeTrash.h"
#include "FixtureTree.h"
#include "RunCase.h"
#include "ScopedEnvironment.h"

#include "cleanup/CleanupViewModel.h"
#include "cleanup/SmartCleanupView.h"
#include "foundation/PillButton.h"
#include "foundation/UnavailablePillButton.h"
#include "platform/FileName.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QTest>

namespace {

// Both the yarn cache and the Trash get this many files. Each ticked row must reach this many
// chosen paths, and the run must remove ItemCount items (4) for the Trash alone or 2 * ItemCount
// (8) with the cache.
constexpr int ItemCount = 4;

// Shared by both cleanup kinds. m_trashOnly decides whether the "npm-cache" row is ticked next to
// the trash row, and so how many rows, items and cache files the checks expect.
class CleanCase : public RunCase
{
public:
    // Builds a home of its own: cache files, Trash files each with a .trashinfo record, and an
    // empty .config. It points HOME and the XDG cache, config and data variables into that home,
    // and aims the FakeTrash at the home's Trash folder.
    explicit CleanCase(bool trashOnly)
        : m_trashOnly(trashOnly)
    {
        for (int i = 0; i < ItemCount; ++i) {
            m_tree.file(QStringLiteral(".cache/yarn/f%1").arg(i), 100);
            m_tree.file(QStringLiteral(".local/share/Trash/files/t%1").arg(i), 100);
            m_tree.file(QStringLiteral(".local/share/Trash/info/t%1.trashinfo").arg(i), QByteArray("[Trash Info]\n"));
        }
        m_tree.folder(".config");
        m_environment.set("HOME", FileName::encode(m_tree.root()));
        m_environment.set("XDG_CACHE_HOME", FileName::encode(m_tree.path(".cache")));
        m_environment.set("XDG_CONFIG_HOME", FileName::encode(m_tree.path(".config")));
        m_environment.set("XDG_DATA_HOME", FileName::encode(m_tree.path(".local/share")));
        m_trash.setTrashFolder(m_tree.path(".local/share/Trash"));
    }
    // start moves the shared model's clock an hour ahead. Restoring the real clock here keeps
    // later cases on the same shared model from seeing an aged list.
    ~CleanCase() override
    {
        model().setClock([] { return QDateTime::currentDateTimeUtc(); });
    }

    SidebarItem page() const override { return SidebarItem::Cleanup; }
    bool isRunning() const override { return model().isCleaning(); }

    // Returns an empty string on success, else a message naming the step that failed. It waits out
    // any scan already going, rescans this home through the shown page, marks the trash row
    // reviewed, then ticks each wanted row in turn.
    QString prepare(MainWindow &window) override
    {
        // The shared model may hold an earlier home's list: this home's own scan.
        if (!QTest::qWaitFor([] { return !model().isScanning(); }, 10000))
            return QStringLiteral("the first scan did not end");
        shown(window)->rescan();
        if (!QTest::qWaitFor([] { return !model().isScanning(); }, 10000))
            return QStringLiteral("the scan did not end");
        // The trash row is marked reviewed before the loop toggles it, so the toggle below acts on
        // a reviewed row.
        model().setReviewed(QStringLiteral("trash"), true);
        QStringList ids{QStringLiteral("trash")};
        if (!m_trashOnly)
            ids.append(QStringLiteral("npm-cache"));
        // std::as_const keeps the range-for from detaching the implicitly shared QStringList.
        for (const QString &id : std::as_const(ids)) {
            if (!model().category(id))
                return QStringLiteral("no %1 row").arg(id);
            model().toggleCategory(id);
            // The chosen paths fill in after the toggle, so this polls for up to 5 s until the row
            // holds ItemCount (4) paths.
            if (!QTest::qWaitFor([id] { return model().selectedFilePaths().value(id).size() == ItemCount; }, 5000))
                return QStringLiteral("the %1 files are not chosen").arg(id);
        }
        // ids.size() is 1 for the Trash alone and 2 otherwise; a row still ticked from an earlier
        // case raises the count and fails preparation.
        return model().selectedCategoryCount() == ids.size() ? QString() : QStringLiteral("other rows are ticked");
    }

    // Clean must open a confirmation, and only the confirmation's own Clean button starts the run.
    // The clock is aged after that click, so the run is already under way when the list turns old.
    QString start(MainWindow &window) override
    {
        SmartCleanupView *view = shown(window);
        view->cleanButton()->click();
        if (!view->confirmation())
            return QStringLiteral("Clean asks nothing");
        QAbstractButton *clean = confirmButton(view);
        if (!clean)
            return QStringLiteral("the confirmation offers no Clean");
        clean->click();
        // The list ages while the run goes: a page shown now asks for a scan.
        model().setClock([] { return QDateTime::currentDateTimeUtc().addSecs(3600); });
        return {};
    }

    // Each failed check returns a message carrying the text actually shown, which makes a failure
    // readable in the run-kind table.
    QString checkShowsRun(MainWindow &window) override
    {
        SmartCleanupView *view = shown(window);
        if (view->cleanButton()->isAvailable() || !view->cleanButtonText().startsWith(QStringLiteral("Cleaning\u2026")))
            return QStringLiteral("the Clean button says ") + view->cleanButtonText();
        if (!view->isFooterShown() || !view->footerText().startsWith(QStringLiteral("Cleaning up")))
            return QStringLiteral("the footer says ") + view->footerText();
        if (view->confirmation())
            return QStringLiteral("a second clean is being confirmed");
        // The scan the Dashboard and Ctrl+R asked for waits, and the list stays meanwhile.
        if (!model().isScanWaiting())
            return QStringLiteral("no scan waits for the run");
        if (view->content() != SmartCleanupView::Content::Categories || view->cards().isEmpty())
            return QStringLiteral("the page does not list the categories");
        if (model().selectedFilePaths().value(QStringLiteral("trash")).size() != ItemCount)
            return QStringLiteral("the choices the run works from were cleared");
        return {};
    }

    // Fires every route to a second clean: a click, a direct requestClean, Space on the focused
    // button, Ctrl+R and a rescan. It returns nothing; whether any route took effect shows only in
    // the later checks.
    void tryStartAgain(MainWindow &window) override
    {
        SmartCleanupView *view = shown(window);
        view->cleanButton()->click();
        view->requestClean();
        view->cleanButton()->setFocus();
        QTest::keyClick(view->cleanButton(), Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        view->rescan();
        // Were a confirmation open, its Clean would be the second start.
        if (view->confirmation()) {
            if (QAbstractButton *clean = confirmButton(view))
                clean->click();
        }
    }

    // Waits for the scan that was held during the run before reading anything, so the result text
    // and the file counts reflect the finished run.
    QString checkShowsOutcome(MainWindow &window) override
    {
        SmartCleanupView *view = shown(window);
        if (!QTest::qWaitFor([] { return !model().isScanning(); }, 10000))
            return QStringLiteral("the scan after the run did not end");
        // 4 items when only the Trash is emptied, 8 when the yarn cache is cleaned too.
        const int removed = m_trashOnly ? ItemCount : 2 * ItemCount;
        if (!view->cleanResultText().endsWith(QStringLiteral(" \u00b7 %1 items removed").arg(removed)))
            return QStringLiteral("the outcome reads: ") + view->cleanResultText();
        if (!QDir(m_tree.path(".local/share/Trash/info")).isEmpty())
            return QStringLiteral("Trash records are left");
        // Counts regular files only. The cache keeps ItemCount (4) when only the Trash is emptied
        // and must be at 0 otherwise.
        const qsizetype cached = QDir(m_tree.path(".cache/yarn")).entryList(QDir::Files).size();
        if (cached != (m_trashOnly ? ItemCount : 0))
            return QStringLiteral("%1 cache files are left").arg(cached);
        return {};
    }

private:
    // Every case drives this one shared instance, which is why prepare waits for an earlier scan
    // and the destructor resets the clock.
    static CleanupViewModel &model() { return CleanupViewModel::shared(); }
    // Yields null when the shown page is not a SmartCleanupView; callers dereference it unchecked,
    // relying on page() to show Cleanup.
    static SmartCleanupView *shown(const MainWindow &window)
    {
        return qobject_cast<SmartCleanupView *>(shownPage(window));
    }
    // Matches on the "Clean " prefix, so any text after it still matches; null when no button
    // matches. Callers must first check that confirmation() is non-null.
    static QAbstractButton *confirmButton(const SmartCleanupView *view)
    {
        for (QAbstractButton *button : view->confirmation()->buttons()) {
            if (button->text().startsWith(QStringLiteral("Clean ")))
                return button;
        }
        return nullptr;
    }

    bool m_trashOnly;
    // Declared before m_environment and m_trash, so both are destroyed before the tree they point
    // into.
    FixtureTree m_tree;
    ScopedEnvironment m_environment;
    FakeTrash m_trash;
};

// Fixes the flag so each kind has a constructor with no arguments for its registration.
class CleanRunCase : public CleanCase
{
public:
    CleanRunCase()
        : CleanCase(false)
    {
    }
};

class EmptyTrashCase : public CleanCase
{
public:
    EmptyTrashCase()
        : CleanCase(true)
    {
    }
};

} // namespace

// Registers each kind under the name the table shows.
QUILLMERE_RUN_CASE(clean, "clean", CleanRunCase)
QUILLMERE_RUN_CASE(emptyTrash, "empty trash", EmptyTrashCase)
