#pragma once

// The Disk Analyzer page: the folder tree of DiskService's analyzer scan, walked down one folder at a
// time. It lays out the header (the scan's state, Change Folder / Rescan / Cancel and the breadcrumb of the
// folders opened), then either the full-page progress of a scan or two cards: the visual map of the shown
// folder's children and the list of them, and answers their clicks with the row actions. A folder the scan
// did not open is scanned one level on a worker when it is drilled into. Move to Trash runs in DiskService,
// which keeps the move in flight and a failed move's alert for the next page. Built afresh each time the page
// is shown; the tree lives on in DiskService. GUI thread.

#include "dashboard/AnalyzerContentsCard.h"
#include "dashboard/AnalyzerMapCard.h"
#include "foundation/FileEntry.h"
#include "foundation/FileEntryTree.h"
#include "foundation/PageCommands.h"
#include "foundation/StorageCategory.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AnalyzerEntriesList;
class AnalyzerEntriesModel;
class AnalyzerHeader;
class DiskService;
class ElidedLabel;
class FDAService;
class QMenu;
class QMessageBox;
class QScrollArea;
class QShortcut;
class QStackedWidget;
class TreemapView;

class DiskAnalyzerView : public QWidget, public PageCommands
{
    Q_OBJECT

public:
    static constexpr int TickIntervalMs = 30'000;

    using Body = AnalyzerContentsCard::Body;
    // What the row menu's Trash item offers: the move, or why it waits.
    enum class TrashState { Ready, WaitForScan, WaitForMove, MovingThis };

    // Over DiskService::shared() and FDAService::shared().
    explicit DiskAnalyzerView(QWidget *parent = nullptr);
    // Both must outlive the page.
    DiskAnalyzerView(DiskService &disk, FDAService &fda, QWidget *parent = nullptr);
    ~DiskAnalyzerView() override;

    QList<FileEntry> breadcrumb() const { return m_breadcrumb; }
    bool isScanningDeeper() const { return m_isScanningDeeper; }
    // A move to the Trash is in flight, started here or on an earlier page.
    bool isTrashing() const;
    QDateTime tickClock() const { return m_tickClock; }
    // The last crumb, else the analyzer's root; nothing only without both.
    std::optional<FileEntry> currentEntry() const;
    // A folder a stop left unlisted, or one that could not be read: its items are unknown, neither listed nor none.
    static bool isUnlisted(const std::optional<FileEntry> &entry);
    QList<FileEntry> sortedChildren() const;
    // The folder the ".." row names.
    QString parentName() const;
    // What screen readers hear when a folder opens: "Documents: 12 items, 3.4 GB".
    QString openedText() const;
    Body body() const;
    bool isShowingProgress() const;
    bool isShowingMap() const;

    void goBack();
    void navigateToCrumb(int index);
    void goHome();
    void chooseFolder();
    // Ctrl+R and the Rescan button; nothing while a scan runs.
    void rescan() override;
    void selectFirst() override;
    void drillInto(const FileEntry &entry);
    // Moves the item to the Trash through DiskService; on success it leaves the tree, the crumbs and the lists.
    // Nothing while a scan runs or a move is in flight.
    void moveToTrash(const FileEntry &entry);
    void revealEntry(const FileEntry &entry);
    void openEntry(const FileEntry &entry);
    void copyPath(const FileEntry &entry);
    void openInTerminal(const FileEntry &entry);
    void openCurrentInFileManager();

    // The row's context menu, built for one entry; the caller owns it.
    QMenu *entryContextMenu(const FileEntry &entry, QWidget *parent = nullptr);
    TrashState trashState(const FileEntry &entry) const;
    static QString trashMenuLabel(TrashState state);
    // The alert of the last failed move, while it is open.
    QMessageBox *alert() const { return m_alert; }

    // Largest first, what a stopped scan did not finish measuring last; equal sizes keep their order.
    static void sortBySizeDescending(QList<FileEntry> &entries);

    TreemapView *treemap() const { return m_mapCard->treemap(); }
    AnalyzerEntriesList *entriesList() const { return m_contentsCard->entriesList(); }
    AnalyzerEntriesModel *entriesModel() const { return m_contentsCard->entriesModel(); }

Q_SIGNALS:
    void trashFinished(const QString &path, bool moved);
    // A one-level scan came back, pushed or dropped.
    void drillFinished(bool pushed);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildProgress();
    void refresh();
    // Puts the keyboard that was in the page on a named control when what held it went.
    void keepFocusOnAControl();
    Body bodyFor(const QList<FileEntry> &children) const;
    void scanDeeper(const FileEntry &folder);
    void finishDrill(quint64 job, const FileEntry &node);
    // Ends a running one-level scan: its probes stop and its result will be dropped.
    void abandonDrill();
    void setBreadcrumb(const QList<FileEntry> &crumbs);
    // Whether the keyboard is on the rows or the ".." row: a folder opened from there gives it a row of the new one.
    bool keysInRows() const;
    // A folder opened or left by the user: it is heard, and keys that were in the rows go on from the row of the
    // folder just left, or the first.
    void sayOpened(bool keysInRows, const QUuid &left = QUuid());
    void finishTrash(const FileEntryTree::Removal &removal, bool moved);
    // The failure of a move no page has shown yet, once this page is on screen.
    void showTrashFailure();
    void showAlert(const QString &message);

    DiskService &m_disk;
    FDAService &m_fda;
    QList<FileEntry> m_breadcrumb;
    bool m_isScanningDeeper = false;
    QDateTime m_tickClock;
    QTimer m_tickTimer;
    bool m_appeared = false;
    // The analyzer's scan ran when the page last looked.
    bool m_scanning = false;

    // The running one-level scan: its probe job, the page scan and the folder it started from.
    quint64 m_drillJob = 0;
    int m_drillGeneration = 0;
    QUuid m_drillOrigin;
    // Where the keyboard went from the rows while they wait for the folder's items; nothing when it was elsewhere.
    QPointer<QWidget> m_drillKeys;
    // The row of the item on its way to the Trash, while the keyboard was on the rows.
    int m_trashRow = -1;

    AnalyzerHeader *m_header = nullptr;
    QStackedWidget *m_content = nullptr;
    ElidedLabel *m_scanningPath = nullptr;
    QScrollArea *m_scroll = nullptr;
    AnalyzerMapCard *m_mapCard = nullptr;
    AnalyzerContentsCard *m_contentsCard = nullptr;
    QShortcut *m_backShortcut = nullptr;
    QMessageBox *m_alert = nullptr;
};
