#pragma once

// The Smart Cleanup page: header (title, scan progress with Cancel or the last-scanned pill with
// Rescan, the statistics and the list-level Select All | Select None), the Full Disk Access banner, the
// category cards (or the scanning or empty state), and the footer with the Clean button and its
// confirmation, then the run's outcome. Everything it shows lives in CleanupViewModel::shared(); the page
// is rebuilt on every visit and scans on appearing unless the last scan is fresh. A page built during a
// clean shows the run and its progress; the run's outcome goes once a page has shown it. GUI thread.

#include "foundation/PageCommands.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class ActivitySpinner;
class CleanupCategoryCard;
class CleanupViewModel;
class LastScannedPill;
class PillButton;
class UnavailablePillButton;
class RunOutcomeRow;
class RunRefusalLine;
class QLabel;
class QMessageBox;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class StatLabel;

class SmartCleanupView : public QWidget, public PageCommands
{
    Q_OBJECT

public:
    static constexpr int TickIntervalMs = 30'000;

    // model: the shared view model unless a test passes its own.
    explicit SmartCleanupView(QWidget *parent = nullptr);
    explicit SmartCleanupView(CleanupViewModel &model, QWidget *parent = nullptr);
    ~SmartCleanupView() override;

    // Ctrl+R: a scan unless one runs.
    void rescan() override;
    // Opens the first category's preview and puts the focus on it (once the list arrives, when none is there).
    void selectFirst() override;

    CleanupViewModel &viewModel() const { return m_model; }
    QDateTime tickClock() const { return m_tickClock; }
    // Advances the clock the pill ages by, as the 30-second timer does.
    void tick();

    // What the page shows, for tests and the screenshot tool.
    QList<CleanupCategoryCard *> cards() const;
    CleanupCategoryCard *card(const QString &categoryId) const;
    enum class Content { Scanning, Empty, Categories };
    Content content() const;
    bool isFooterShown() const;
    QString footerText() const;
    QString cleanButtonText() const;
    UnavailablePillButton *cleanButton() const { return m_cleanButton; }
    // The last run's outcome, shown in the footer in place of the selection and the Clean button.
    bool isCleanResultShown() const;
    QString cleanResultText() const;
    PillButton *dismissResultButton() const;
    // The footer's line naming the run that refused the last clean, while that run goes on.
    RunRefusalLine *refusalLine() const { return m_refusal; }
    PillButton *rescanButton() const { return m_rescanButton; }
    PillButton *cancelButton() const { return m_cancelButton; }
    PillButton *selectAllButton() const { return m_selectAll; }
    PillButton *selectNoneButton() const { return m_selectNone; }
    LastScannedPill *lastScannedPill() const { return m_pill; }
    // What screen readers hear when a scan ends: what it found, as the header counts it.
    QString scanSummary() const;
    StatLabel *categoriesStat() const { return m_categoriesStat; }
    StatLabel *reclaimableStat() const { return m_reclaimableStat; }
    StatLabel *selectedStat() const { return m_selectedStat; }
    bool isTickClockRunning() const { return m_tickTimer.isActive(); }
    // The open confirmation, while one is shown.
    QMessageBox *confirmation() const;
    QString confirmationMessage() const;

    // The Clean button: opens the confirmation, removes nothing.
    void requestClean();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildScanningState();
    QWidget *buildEmptyState();
    QWidget *buildFooter();
    void rebuildCards();
    void refreshCards();
    void refreshHeader();
    void refreshFooter();
    void refreshContent();
    // Runs a refresh of the page's parts: a control that held the focus and was hidden or disabled by it does not
    // send the focus out of the page (Qt would hand it to the next control of the window, the sidebar).
    void keepingFocus(const std::function<void()> &refresh);
    // Where the focus goes when the part that held it is gone: the list, else the header's button.
    void focusContent();
    // The outcome in the footer was seen: it goes with this page.
    void noteOutcomeShown();

    CleanupViewModel &m_model;
    QDateTime m_tickClock;
    QTimer m_tickTimer;

    QWidget *m_scanningRow = nullptr;
    QWidget *m_idleRow = nullptr;
    LastScannedPill *m_pill = nullptr;
    PillButton *m_rescanButton = nullptr;
    PillButton *m_cancelButton = nullptr;
    StatLabel *m_categoriesStat = nullptr;
    StatLabel *m_reclaimableStat = nullptr;
    StatLabel *m_selectedStat = nullptr;
    QWidget *m_listControls = nullptr;
    PillButton *m_selectAll = nullptr;
    PillButton *m_selectNone = nullptr;

    QStackedWidget *m_content = nullptr;
    QWidget *m_scanningState = nullptr;
    QWidget *m_emptyState = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_cardColumn = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    QList<CleanupCategoryCard *> m_cards;

    QWidget *m_footer = nullptr;
    QWidget *m_selectionRow = nullptr;
    QLabel *m_footerText = nullptr;
    UnavailablePillButton *m_cleanButton = nullptr;
    RunOutcomeRow *m_resultRow = nullptr;
    RunRefusalLine *m_refusal = nullptr;
    QPointer<QMessageBox> m_confirmation;
    bool m_selectFirstPending = false;
    // The running scan is one the user asked for (Rescan, or the page opened), and asked to stop.
    bool m_scanAsked = false;
    bool m_stopAsked = false;
    quint64 m_shownOutcome = 0;
};
