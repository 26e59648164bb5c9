#pragma once

// One card of the Bulk Rename rule list: the rule's number and type with its remove button, a caption,
// the inputs of its type and, while the rule changes no name, the amber look with a warning. It acts
// on its rule by id and updates its inputs in place, so typing keeps focus and caret. GUI thread.

#include "rename/RenameRule.h"

#include <QWidget>

class BulkRenameModel;
class PillButton;
class QLabel;
class QLineEdit;
class RenameNumberField;
class ToggleSwitch;

class RenameRuleCard : public QWidget
{
    Q_OBJECT

public:
    RenameRuleCard(BulkRenameModel *model, const RenameRule &rule, QWidget *parent = nullptr);

    QUuid ruleId() const { return m_id; }
    // Reads the rule again from the model; position counts from 0.
    // handledEarlier: of a rule with no effect, whether earlier rules took its matches (else it matches nothing).
    void refresh(qsizetype position, bool noEffect, bool handledEarlier = false);
    QString warningText() const;

    bool hasNoEffectLook() const { return m_noEffect; }
    QString titleText() const;
    QString outputLineText() const;
    PillButton *removeButton() const { return m_remove; }

    static QString caption(RenameRule::RuleType type);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *addTextField(const QString &placeholder, QString RenameRule::*field, QWidget *parent);
    QWidget *sequenceFields();
    void store(const std::function<void(RenameRule &)> &change);

    BulkRenameModel *m_model;
    QUuid m_id;
    RenameRule::RuleType m_type;
    bool m_noEffect = false;
    QLabel *m_title;
    PillButton *m_remove;
    QList<std::pair<QLineEdit *, QString RenameRule::*>> m_textFields;
    RenameNumberField *m_start = nullptr;
    RenameNumberField *m_pad = nullptr;
    ToggleSwitch *m_whole = nullptr;
    QLabel *m_outputLine = nullptr;
    QWidget *m_warning;
    QLabel *m_warningText = nullptr;
};
