/*
 * Builds one rule's card once from the rule; after that the page pushes the model's state through
 * showRule, which sets the switch quietly, the destination button, its tooltip and the dimming.
 * The match value is kept in full and re-wrapped to the label's width on each resize, at most two
 * lines with the rest elided. User changes leave the card only as the enabledChanged and
 * destinationClicked signals.
 */
#include "OrganizerRuleCard.h"

#include "foundation/DisplayName.h"
#include "foundation/Theme.h"
#include "foundation/ToggleSwitch.h"
#include "organizer/OrganizerDestinationButton.h"
#include "organizer/OrganizerWidgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

OrganizerRuleCard::OrganizerRuleCard(const OrganizerRule &rule, QWidget *parent)
    : QWidget(parent)
    , m_ruleId(rule.id)
    , m_matchValue(rule.matchValue)
    , m_switch(new ToggleSwitch(QStringLiteral("Enable ") + rule.shortName(), this))
    , m_value(new QLabel(this))
    , m_destination(new OrganizerDestinationButton(this))
    , m_dimming(new QGraphicsOpacityEffect(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(OrganizerWidgets::symbol(rule.icon, rule.color, 12, this));
    top->addWidget(
        OrganizerWidgets::label(rule.shortName(), Theme::font(12, QFont::DemiBold), Theme::textPrimary(), this));
    top->addStretch(1);
    m_switch->setTint(Theme::purple());
    m_switch->setFocusPolicy(Qt::StrongFocus);
    m_switch->setChecked(rule.enabled);
    top->addWidget(m_switch);
    column->addLayout(top);

    auto *matchLines = new QVBoxLayout;
    matchLines->setSpacing(3);
    auto *matchLine = new QHBoxLayout;
    matchLine->setSpacing(4);
    matchLine->addWidget(OrganizerWidgets::caption(QStringLiteral("MATCH"), Theme::textFaint(), this));
    matchLine->addWidget(OrganizerWidgets::chip(OrganizerRule::title(rule.matchType), Theme::purple(), this));
    matchLine->addStretch(1);
    matchLines->addLayout(matchLine);
    m_value->setFont(Theme::monoFont10());
    m_value->setTextFormat(Qt::PlainText);
    m_value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The Ignored horizontal policy keeps a long value from widening the card. The text is set
    // only in refreshMatchValue once the label has a width, so the label starts empty at one
    // line's height.
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_value->setFixedHeight(QFontMetrics(Theme::monoFont10()).lineSpacing());
    OrganizerWidgets::setTextColor(m_value, Theme::textMuted());
    matchLines->addWidget(m_value);
    column->addLayout(matchLines);
    column->addWidget(m_destination);

    // A switch stores on every change of its state, from a click, the keyboard or assistive tools.
    connect(m_switch, &QAbstractButton::toggled, this, &OrganizerRuleCard::enabledChanged);
    connect(m_destination, &QAbstractButton::clicked, this, &OrganizerRuleCard::destinationClicked);
    // The effect starts disabled at full opacity; showRule turns it on at half opacity while the
    // rule is off.
    m_dimming->setOpacity(1.0);
    m_dimming->setEnabled(false);
    setGraphicsEffect(m_dimming);
}

void OrganizerRuleCard::showRule(const OrganizerRule &rule, const QString &path)
{
    m_enabled = rule.enabled;
    // The blocker keeps this change, driven by the model, from emitting toggled and so
    // enabledChanged, which would write the same value back. The switch is set only when its state
    // differs.
    if (m_switch->isChecked() != rule.enabled) {
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(rule.enabled);
    }
    m_destination->setDestination(path, rule.color);
    m_destination->setToolTip(QStringLiteral("Click to change destination \u2014 ") + DisplayName::of(path));
    // Besides the effect, m_enabled makes paintEvent halve the fill's alpha, so update() repaints
    // the background.
    m_dimming->setOpacity(rule.enabled ? 1.0 : 0.5);
    m_dimming->setEnabled(!rule.enabled);
    update();
}

QString OrganizerRuleCard::matchValueShown() const
{
    return m_value->text();
}

QString OrganizerRuleCard::twoLines(const QString &text, const QFont &font, int width)
{
    // A width of zero or less means the label has no width yet, so nothing is shown until a resize
    // gives it one.
    if (width <= 0)
        return {};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // No first line means the text is empty, and no second line means it fits on one line; both
    // cases return the text unchanged.
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (!second.isValid()) {
        layout.endLayout();
        return text;
    }
    second.setLineWidth(width);
    const int firstEnd = first.textStart() + first.textLength();
    const int secondStart = second.textStart();
    layout.endLayout();
    // The second line is rebuilt from everything after the first and elided at the width. Text
    // that would run to three or more lines therefore ends its second line with the ellipsis.
    const QString rest = text.mid(secondStart);
    const QString shownRest = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    return text.left(firstEnd) + u'\n' + shownRest;
}

void OrganizerRuleCard::refreshMatchValue()
{
    const QString shown = twoLines(m_matchValue, m_value->font(), m_value->width());
    m_value->setText(shown);
    // As many lines as the value takes, one or two.
    m_value->setFixedHeight(int(shown.count(u'\n') + 1) * QFontMetrics(m_value->font()).lineSpacing());
}

void OrganizerRuleCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize re-wraps the stored full value to the label's current width.
    refreshMatchValue();
}

void OrganizerRuleCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::background();
    if (!m_enabled)
        fill.setAlphaF(0.5);
    painter.setBrush(fill);
    painter.setPen(QPen(Theme::border(), 1));
    // The half-pixel inset puts the 1-pixel border on whole pixels, so the widget's edge does not
    // clip it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

#include "moc_OrganizerRuleCard.cpp"
