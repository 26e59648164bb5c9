#pragma once

// The Organizer page: the rule column (header, source folder, rule cards, dry-run switch, main button,
// undo button and undo result) beside the results column (header bar and preview groups, or the empty
// state). Owns its FileOrganizerModel; widgets follow the model's signals in place. GUI thread.

#include "foundation/PageCommands.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class ElidedLabel;
class FileOrganizerModel;
class OrganizerGroupCard;
class OrganizerMainButton;
class OrganizerResultsHeader;
class OrganizerRuleCard;
class PillButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ToggleSwitch;

class OrganizerService;

class FileOrganizerView : public QWidget, public PageCommands
{
    Q_OBJECT

public:
    explicit FileOrganizerView(QWidget *parent = nullptr);
    // Over another service than OrganizerService::shared() (tests).
    explicit FileOrganizerView(OrganizerService &service, QWidget *parent = nullptr);

    // The shell's Ctrl+R: the same as Refresh.
    void rescan() override;
    bool isBusy() const override;
    void selectFirst() override;
    // The "Change" button: asks for the source folder and previews it.
    void chooseFolder() override;
    void chooseDestination(const QUuid &ruleId);

    FileOrganizerModel *model() const { return m_model; }
    ElidedLabel *sourcePath() const { return m_sourcePath; }
    PillButton *changeButton() const { return m_change; }
    QList<OrganizerRuleCard *> ruleCards() const { return m_ruleCards; }
    ToggleSwitch *dryRunSwitch() const { return m_dryRun; }
    OrganizerMainButton *mainButton() const { return m_mainButton; }
    PillButton *undoButton() const { return m_undoButton; }
    QLabel *undoResult() const { return m_undoResult; }
    OrganizerResultsHeader *resultsHeader() const { return m_resultsHeader; }
    QList<OrganizerGroupCard *> groupCards() const { return m_groupCards; }
    bool isShowingEmptyState() const;
    QScrollArea *groupScrollArea() const { return m_groupScroll; }
    QLabel *emptyStateText() const { return m_emptyText; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildRuleColumn();
    QWidget *buildResultsColumn();
    void refreshRules();
    void refreshRunState();
    void rebuildGroups();
    void refreshResults();
    void refreshEmptyText();
    void undoFromShortcut();

    FileOrganizerModel *m_model;
    ElidedLabel *m_sourcePath = nullptr;
    PillButton *m_change = nullptr;
    QList<OrganizerRuleCard *> m_ruleCards;
    ToggleSwitch *m_dryRun = nullptr;
    OrganizerMainButton *m_mainButton = nullptr;
    PillButton *m_undoButton = nullptr;
    QLabel *m_undoResult = nullptr;
    bool m_wasRunning = false;
    // The run under way was started with the keyboard on the main button.
    bool m_runFromMainButton = false;
    OrganizerResultsHeader *m_resultsHeader = nullptr;
    QStackedWidget *m_resultsStack = nullptr;
    QWidget *m_emptyState = nullptr;
    QLabel *m_emptyText = nullptr;
    QScrollArea *m_groupScroll = nullptr;
    QWidget *m_groupContainer = nullptr;
    QVBoxLayout *m_groupLayout = nullptr;
    QList<OrganizerGroupCard *> m_groupCards;
};
