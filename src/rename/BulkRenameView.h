#pragma once

// The Bulk Rename page: on the left the 340-point rule column (header, folder picker, rule cards, Add
// Rule menu, Rename, Undo and the result line), on the right the live preview. Its working state lives in
// the page's BulkRenameModel, the run and its result in RenameService; widgets are updated in place from
// their signals. GUI thread.

#include "foundation/PageCommands.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <QMessageBox>

class BulkRenameModel;
class PillButton;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RenameFolderButton;
class RenamePreviewList;
class RenamePreviewListModel;
class RenameRuleCard;
class RenameRunButton;
class UnavailablePillButton;
class RenameService;

class BulkRenameView : public QWidget, public PageCommands
{
    Q_OBJECT

public:
    explicit BulkRenameView(QWidget *parent = nullptr);
    // Over another service than RenameService::shared() (tests).
    explicit BulkRenameView(RenameService &service, QWidget *parent = nullptr);

    BulkRenameModel *model() const { return m_model; }

    // Asks the folder panel; a cancelled panel changes nothing.
    void chooseFolder() override;
    // Lists the chosen folder again.
    void rescan() override;
    bool isBusy() const override;
    void selectFirst() override;

    // What tests and the screenshot tool look at.
    RenameFolderButton *folderButton() const { return m_folderButton; }
    RenameRunButton *renameButton() const { return m_renameButton; }
    UnavailablePillButton *undoButton() const { return m_undoButton; }
    PillButton *addRuleButton() const { return m_addRuleButton; }
    QMenu *addRuleMenu() const { return m_addRuleMenu; }
    QLabel *resultLine() const { return m_resultLine; }
    QList<RenameRuleCard *> cards() const;
    RenamePreviewList *previewList() const { return m_list; }
    QLabel *countLabel() const { return m_countLabel; }
    // The preview's warning of new names that cannot be used, hidden while every one can.
    QLabel *refusedNamesText() const { return m_refusedNamesText; }
    PillButton *selectAllButton() const { return m_selectAll; }
    PillButton *selectNoneButton() const { return m_selectNone; }
    bool isShowingEmptyState() const;
    // What the preview column says while it has no rows.
    QLabel *emptyStateText() const { return m_emptyText; }
    QMessageBox *confirmation() const { return m_confirmation; }
    QMessageBox *resultAlert() const { return m_resultAlert; }

    static QString undoToolTip();
    QString confirmMessage() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildRuleColumn();
    QWidget *buildPreviewColumn();
    void syncCards();
    void orderTabStops();
    void refresh();
    void refreshRunState();
    void refreshEmptyText();
    void updateAddRuleMenu();
    void showConfirmation();
    void showResult();

    BulkRenameModel *m_model;
    RenamePreviewListModel *m_listModel;
    RenameFolderButton *m_folderButton = nullptr;
    QScrollArea *m_rulesScroll = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QHash<QUuid, RenameRuleCard *> m_cards;
    PillButton *m_addRuleButton = nullptr;
    QMenu *m_addRuleMenu = nullptr;
    RenameRunButton *m_renameButton = nullptr;
    QWidget *m_undoRow = nullptr;
    UnavailablePillButton *m_undoButton = nullptr;
    QLabel *m_resultLine = nullptr;
    bool m_wasRunning = false;
    QWidget *m_resultSpacer = nullptr;
    QLabel *m_countLabel = nullptr;
    QWidget *m_refusedNames = nullptr;
    QLabel *m_refusedNamesText = nullptr;
    QWidget *m_links = nullptr;
    PillButton *m_selectAll = nullptr;
    PillButton *m_selectNone = nullptr;
    QStackedWidget *m_previewStack = nullptr;
    QLabel *m_emptySymbol = nullptr;
    QLabel *m_waitSymbol = nullptr;
    QLabel *m_emptyText = nullptr;
    RenamePreviewList *m_list = nullptr;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QMessageBox> m_resultAlert;
};
