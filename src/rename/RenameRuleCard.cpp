/*
 * Builds one rule's card and keeps it tied to the rule through the model by id. Each input writes
 * its change with store(), which reads the current rule, edits one field and hands the rule back
 * with setRule. refresh() goes the other way: it pulls the rule again and writes only the values
 * that differ, under signal blockers so nothing is stored back. The inputs shown depend on the
 * rule's type, and the Sequential members stay null for other types. paintEvent draws the frame,
 * amber while the rule has no effect.
 */
#include "RenameRuleCard.h"

#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "foundation/ToggleSwitch.h"
#include "rename/BulkRenameModel.h"
#include "rename/RenameNumberField.h"
#include "rename/RenameWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

void styleInput(QLineEdit *edit)
{
    // The placeholder colour is set on the palette, apart from the colours in the style sheet.
    edit->setFont(Theme::font(11));
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 4px;"
                                       " padding: 4px 7px; color: %3; }")
                            .arg(Theme::surface().name(), Theme::border().name(), Theme::textPrimary().name()));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
    edit->setPalette(palette);
}

// The Sequential card's explanation line: refresh() picks WholeOn or WholeOff from
// seqReplaceWhole, and the card starts with WholeOff.
const QString WholeOn = QStringLiteral("Output: prefix + number.ext (overrides any prefix/suffix rules)");
const QString WholeOff = QStringLiteral("Output: original_name + prefix + number.ext (composes with prefix/suffix)");

} // namespace

RenameRuleCard::RenameRuleCard(BulkRenameModel *model, const RenameRule &rule, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_id(rule.id)
    , m_type(rule.type)
{
    using Type = RenameRule::RuleType;
    setObjectName(QStringLiteral("ruleCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    // The title stays empty until the first refresh() gives it the position and type.
    m_title = RenameWidgets::label(QString(), Theme::font(11, QFont::DemiBold), Theme::teal(), this);
    m_remove = new PillButton(QString(), this);
    m_remove->setParts({{QStringLiteral("trash"), 10}});
    m_remove->setForeground(Theme::textFaint());
    m_remove->setHoverColors(Theme::red());
    m_remove->setAccessibleName(QStringLiteral("Remove rule"));
    m_remove->setFocusPolicy(Qt::StrongFocus);
    // Removal goes through the model by id; the card holds no copy of the rule to keep in step.
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_model->removeRule(m_id); });
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_remove);
    column->addLayout(header);

    QLabel *captionLabel = RenameWidgets::label(caption(m_type), Theme::font(10), Theme::textFaint(), this);
    captionLabel->setWordWrap(true);
    column->addWidget(captionLabel);

    switch (m_type) {
    case Type::FindReplace:
        column->addWidget(addTextField(QStringLiteral("Find..."), &RenameRule::find, this));
        column->addWidget(addTextField(QStringLiteral("Replace with..."), &RenameRule::replace, this));
        break;
    case Type::AddPrefix:
        column->addWidget(addTextField(QStringLiteral("Prefix text..."), &RenameRule::prefix, this));
        break;
    case Type::AddSuffix:
        column->addWidget(addTextField(QStringLiteral("Suffix text..."), &RenameRule::suffix, this));
        break;
    case Type::Sequential:
        column->addWidget(sequenceFields());
        break;
    case Type::DatePrefix:
        // Date Prefix has no input, so only its caption and warning show.
        break;
    case Type::ChangeExtension:
        column->addWidget(addTextField(QStringLiteral("New extension (e.g. txt)"), &RenameRule::newExt, this));
        break;
    }

    // The address of m_warningText goes in, and refresh() and warningText() then use the label it
    // points to. The warning starts hidden to match m_noEffect being false.
    m_warning = RenameWidgets::warning(10, &m_warningText, this);
    column->addWidget(m_warning);
    m_warning->hide();
}

QLineEdit *RenameRuleCard::addTextField(const QString &placeholder, QString RenameRule::*field, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    // The placeholder also serves as the accessible name; the Sequential prefix field replaces it
    // afterwards.
    edit->setAccessibleName(placeholder);
    styleInput(edit);
    // Every change of the text, however it came, is stored into the rule with this card's id.
    connect(edit, &QLineEdit::textChanged, this,
            [this, field](const QString &text) { store([&](RenameRule &rule) { rule.*field = text; }); });
    // Recorded with its field so refresh() can put the model's text back into this same edit.
    m_textFields.append({edit, field});
    return edit;
}

// Builds the Sequential Numbers inputs: prefix, Start and Pad side by side, then the switch with
// its output line. Setting m_start here is what marks the card as a Sequential one for refresh().
QWidget *RenameRuleCard::sequenceFields()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    // Each input gets a small caption above it and an equal stretch share of the row.
    auto addColumn = [&](const QString &label, QWidget *input) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(RenameWidgets::label(label, Theme::font(9), Theme::textFaint(), box));
        cell->addWidget(input);
        row->addLayout(cell, 1);
    };
    QLineEdit *prefix = addTextField(QStringLiteral("file_"), &RenameRule::seqPrefix, box);
    prefix->setAccessibleName(QStringLiteral("Prefix"));
    addColumn(QStringLiteral("Prefix"), prefix);
    m_start = new RenameNumberField(QStringLiteral("Start"), box);
    styleInput(m_start);
    // Start and Pad store only on valueEdited.
    connect(m_start, &RenameNumberField::valueEdited, this,
            [this](qint64 value) { store([value](RenameRule &rule) { rule.startNum = value; }); });
    addColumn(QStringLiteral("Start"), m_start);
    m_pad = new RenameNumberField(QStringLiteral("Pad"), box);
    styleInput(m_pad);
    connect(m_pad, &RenameNumberField::valueEdited, this,
            [this](qint64 value) { store([value](RenameRule &rule) { rule.padding = value; }); });
    addColumn(QStringLiteral("Pad"), m_pad);
    column->addLayout(row);

    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(8);
    m_whole = new ToggleSwitch(QStringLiteral("Replace whole name"), box);
    m_whole->setFocusPolicy(Qt::StrongFocus);
    // toggled, not clicked: every change of state is stored, whatever made it.
    connect(m_whole, &QAbstractButton::toggled, this,
            [this](bool on) { store([on](RenameRule &rule) { rule.seqReplaceWhole = on; }); });
    auto *labels = new QVBoxLayout;
    labels->setSpacing(1);
    labels->addWidget(RenameWidgets::label(QStringLiteral("Replace whole name"), Theme::font(11, QFont::Medium),
                                           Theme::textPrimary(), box));
    m_outputLine = RenameWidgets::label(WholeOff, Theme::font(10), Theme::textFaint(), box);
    m_outputLine->setWordWrap(true);
    labels->addWidget(m_outputLine);
    switchRow->addWidget(m_whole, 0, Qt::AlignTop);
    switchRow->addLayout(labels, 1);
    column->addSpacing(4);
    column->addLayout(switchRow);
    return box;
}

void RenameRuleCard::store(const std::function<void(RenameRule &)> &change)
{
    // Reading the rule fresh on every change keeps whatever other edits put into its other fields;
    // a rule already removed from the model makes the change a no-op.
    std::optional<RenameRule> rule = m_model->rule(m_id);
    if (!rule)
        return;
    change(*rule);
    m_model->setRule(*rule);
}

void RenameRuleCard::refresh(qsizetype position, bool noEffect, bool handledEarlier)
{
    const std::optional<RenameRule> rule = m_model->rule(m_id);
    if (!rule)
        return;
    // position counts from 0, so position 0 of an Add Prefix rule shows "1. Add Prefix".
    m_title->setText(QStringLiteral("%1. %2").arg(position + 1).arg(RenameRule::title(m_type)));
    for (const auto &[edit, field] : std::as_const(m_textFields)) {
        // Only a differing text is written, so an edit whose text already matches keeps its caret;
        // the blocker stops the new text from running store() again.
        if (edit->text() != (*rule).*field) {
            const QSignalBlocker blocker(edit);
            edit->setText((*rule).*field);
        }
    }
    // Only a Sequential card has m_start, and with it m_pad, m_whole and m_outputLine.
    if (m_start) {
        m_start->setValue(rule->startNum);
        m_pad->setValue(rule->padding);
        if (m_whole->isChecked() != rule->seqReplaceWhole) {
            const QSignalBlocker blocker(m_whole);
            m_whole->setChecked(rule->seqReplaceWhole);
        }
        m_outputLine->setText(rule->seqReplaceWhole ? WholeOn : WholeOff);
    }
    // The text is chosen on every call, while visibility and repaint follow only a change of
    // noEffect.
    m_warningText->setText(handledEarlier ? QStringLiteral("No effect — a previous rule already handled these matches")
                                          : QStringLiteral("No effect — no file name matches this rule"));
    if (m_noEffect != noEffect) {
        m_noEffect = noEffect;
        m_warning->setVisible(noEffect);
        // paintEvent reads m_noEffect for its colours, so the frame must be repainted.
        update();
    }
}

QString RenameRuleCard::warningText() const
{
    return m_warningText->text();
}

QString RenameRuleCard::titleText() const
{
    return m_title->text();
}

QString RenameRuleCard::outputLineText() const
{
    // Empty for every card but a Sequential one.
    return m_outputLine ? m_outputLine->text() : QString();
}

QString RenameRuleCard::caption(RenameRule::RuleType type)
{
    using Type = RenameRule::RuleType;
    switch (type) {
    case Type::FindReplace:
        return QStringLiteral("Replace matching text in file names");
    case Type::AddPrefix:
        return QStringLiteral("Add text to the beginning of each name");
    case Type::AddSuffix:
        return QStringLiteral("Add text before the file extension");
    case Type::Sequential:
        return QStringLiteral("Replace names with numbered sequence");
    case Type::DatePrefix:
        return QStringLiteral("Prepend today's date (2026-04-16_filename)");
    case Type::ChangeExtension:
        return QStringLiteral("Change the file extension for all files");
    }
    // Reached only by a value outside the enum.
    return {};
}

void RenameRuleCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::background();
    QColor border = Theme::border();
    if (m_noEffect) {
        fill = Theme::orange();
        fill.setAlphaF(0.05f);
        border = Theme::orange();
        border.setAlphaF(0.4f);
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The half-pixel inset places the 1-pixel pen on whole pixels inside the widget's rect.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

#include "moc_RenameRuleCard.cpp"
