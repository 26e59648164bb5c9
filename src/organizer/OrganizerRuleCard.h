#pragma once

// One rule's card in the rule column: symbol, short name and enable switch; the match type and value;
// the destination button. Dimmed while the rule is off, yet its switch and button keep working.
// Keeps the rule's id and index; the page writes through the model. GUI thread.

#include "organizer/OrganizerRule.h"

#include <QWidget>

class OrganizerDestinationButton;
class QGraphicsOpacityEffect;
class QLabel;
class ToggleSwitch;

class OrganizerRuleCard : public QWidget
{
    Q_OBJECT

public:
    OrganizerRuleCard(const OrganizerRule &rule, QWidget *parent = nullptr);

    QUuid ruleId() const { return m_ruleId; }
    // The rule as the model now holds it; path is its expanded destination.
    void showRule(const OrganizerRule &rule, const QString &path);

    ToggleSwitch *enableSwitch() const { return m_switch; }
    OrganizerDestinationButton *destinationButton() const { return m_destination; }
    QString matchValueShown() const;
    QLabel *matchValueLabel() const { return m_value; }

    // The first two lines of text at the width, the second ending in "…" when more follows.
    static QString twoLines(const QString &text, const QFont &font, int width);

Q_SIGNALS:
    void enabledChanged(bool enabled);
    void destinationClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshMatchValue();

    QUuid m_ruleId;
    bool m_enabled = true;
    QString m_matchValue;
    ToggleSwitch *m_switch;
    QLabel *m_value;
    OrganizerDestinationButton *m_destination;
    QGraphicsOpacityEffect *m_dimming;
};
