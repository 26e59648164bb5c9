#pragma once

// The Duplicate Finder page: header (title, scan progress with Cancel, or the settings toggle; the
// totals; the folder being walked), the Full Disk Access banner, the scan settings, the type chips and
// bulk marking bar over the group cards (one painted list), or the empty state, and the delete bar with
// its confirmation. Everything lasting lives in the DuplicateService; the page keeps its chip and two
// flags and is built anew on every visit. Totals, the bar and the deletion cover every group whatever
// the chip. The deletion belongs to the service: a page built while it runs shows "Moving to Trash…" with
// its progress and offers no second one; its outcome shows in the bar until a page has shown it. GUI thread.

#include "duplicates/DuplicateDeletionCheck.h"
#include "foundation/FailureCauses.h"
#include "foundation/PageCommands.h"

#include <QPointer>
#include <QWidget>

class DuplicateListModel;
class DuplicateListView;
class DuplicateService;
class DuplicateSettingsPanel;
class ElidedLabel;
class PillButton;
class RunOutcomeRow;
class RunRefusalLine;
class QLabel;
class QMessageBox;
class QProgressBar;
class StatLabel;
class UnavailablePillButton;
struct DuplicateFileGroup;

class DuplicateFinderView : public QWidget, public PageCommands
{
    Q_OBJECT

public:
    explicit DuplicateFinderView(QWidget *parent = nullptr);
    explicit DuplicateFinderView(DuplicateService &service, QWidget *parent = nullptr);
    ~DuplicateFinderView() override;

    // Ctrl+R: a scan unless one runs.
    void rescan() override;
    // Makes the first copy's row current and gives the list the keys.
    void selectFirst() override;

    QString filter() const { return m_filter; }
    void setFilter(const QString &key);
    bool showSettings() const { return m_showSettings; }
    void toggleSettings();
    QList<DuplicateFileGroup> filteredGroups() const;

    // Every marked copy of every group: what the bar, "To delete", the confirmation and the deletion cover;
    // the bytes are the disk space the scan found them holding.
    int markedFileCount() const;
    qint64 markedBytes() const;

    // The delete bar's button: opens the confirmation, moves nothing. When no marked copy can move (every copy of
    // their groups is marked), it only says why.
    void requestDeletion();
    QMessageBox *confirmation() const { return m_confirmation.data(); }
    // Counts what the deletion will move, and says which marked copies stay and why.
    QString confirmationMessage() const;

    // Row actions, by ids: a copy that is no longer listed does nothing.
    void toggleKeep(const QUuid &groupId, const QUuid &fileId);
    void keepOnlyThis(const QUuid &groupId, const QUuid &fileId);
    static void openFile(const QString &path);
    // Reveals the file, then opens it with its default application; failures show nothing.
    static void quickLook(const QString &path);
    static void revealInFileManager(const QString &path);
    static void copyPath(const QString &path);

    // What the page shows, for tests and the screenshot tool.
    DuplicateSettingsPanel *settingsPanel() const { return m_settings; }
    DuplicateListView *listView() const { return m_list; }
    DuplicateListModel *listModel() const { return m_model; }
    bool isSettingsShown() const;
    bool isResultsShown() const;
    bool isEmptyStateShown() const;
    // The marked copies' row with its Move to Trash button.
    bool isDeleteBarShown() const;
    bool isStatsShown() const;
    bool isProgressShown() const;
    QString deleteBarText() const;
    // The last deletion's outcome in the bar, while it shows.
    bool isOutcomeShown() const;
    QString outcomeText() const;
    PillButton *dismissOutcomeButton() const;
    // The bar's line naming the run that refused the last deletion, while that run goes on.
    RunRefusalLine *refusalLine() const { return m_refusal; }
    // What the bar says after a deletion.
    // The delete bar while copies move, its counts grouped as every page's progress is.
    static QString deletingText(qint64 done, qint64 total);
    // Copies gone before their turn are said apart from those moved; the copies that stayed say why the deletion's
    // own check kept them, and name their common cause.
    static QString outcomeText(qsizetype movedCount, qint64 movedBytes, qsizetype failedCount, qint64 goneCount = 0,
                               const FailureCauses &causes = {}, const DuplicateDeletionCheck::Refusals &refusals = {});
    // What screen readers hear when a scan ends: the totals the header shows and what is marked.
    QString scanSummary() const;
    // "3 files marked for deletion (2.0 MB)": every group's marked copies.
    QString markedText() const;
    StatLabel *groupsStat() const { return m_groupsStat; }
    StatLabel *filesStat() const { return m_filesStat; }
    StatLabel *wastedStat() const { return m_wastedStat; }
    StatLabel *toDeleteStat() const { return m_toDeleteStat; }
    PillButton *settingsToggle() const { return m_settingsToggle; }
    PillButton *cancelButton() const { return m_cancel; }
    UnavailablePillButton *moveToTrashButton() const { return m_moveButton; }
    PillButton *chip(const QString &key) const;
    QList<PillButton *> bulkButtons() const { return m_bulkButtons; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFilterBar();
    QWidget *buildBulkBar();
    QWidget *buildEmptyState();
    QWidget *buildDeleteBar();
    void refreshAll();
    void refreshList();
    void refreshHeader();
    void refreshProgress();
    void refreshSections();
    void refreshDeleteBar();
    void refreshChips();
    // "3 groups, 7 files, 2.0 MB wasted": what the header counts under the chip.
    QString shownText() const;
    // The outcome in the bar was seen: it goes with this page.
    void noteOutcomeShown();

    DuplicateService &m_service;
    QString m_filter = QStringLiteral("all");
    bool m_showSettings = true;

    QWidget *m_progressRow = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_percent = nullptr;
    PillButton *m_cancel = nullptr;
    PillButton *m_settingsToggle = nullptr;
    QWidget *m_statsRow = nullptr;
    StatLabel *m_groupsStat = nullptr;
    StatLabel *m_filesStat = nullptr;
    StatLabel *m_wastedStat = nullptr;
    StatLabel *m_toDeleteStat = nullptr;
    ElidedLabel *m_currentPath = nullptr;
    DuplicateSettingsPanel *m_settings = nullptr;
    QWidget *m_filterBar = nullptr;
    QList<PillButton *> m_chips;
    QWidget *m_bulkBar = nullptr;
    QList<PillButton *> m_bulkButtons;
    DuplicateListModel *m_model = nullptr;
    DuplicateListView *m_list = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_deleteBar = nullptr;
    QWidget *m_markedRow = nullptr;
    QLabel *m_deleteText = nullptr;
    UnavailablePillButton *m_moveButton = nullptr;
    RunOutcomeRow *m_outcomeRow = nullptr;
    RunRefusalLine *m_refusal = nullptr;
    QPointer<QMessageBox> m_confirmation;
    quint64 m_shownOutcome = 0;
};
