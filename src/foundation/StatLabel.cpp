/*
 * Builds a statistic from two plain-text labels in a row: a normal-weight name followed by a
 * colon, then a demibold value. The widget's accessible name is kept as "label: value", so a
 * screen reader hears both parts as one.
 */
#include "StatLabel.h"

#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QLabel *makeText(int weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text makes a name or value containing angle brackets show literally instead of being
    // read as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

StatLabel::StatLabel(const QString &label, const QString &value, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_label(makeText(QFont::Normal, this))
    , m_value(makeText(QFont::DemiBold, this))
    , m_labelText(label)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_label);
    row->addWidget(m_value);
    m_label->setText(label + QLatin1Char(':'));
    setTextColor(m_label, Theme::textFaint());
    m_value->setText(value);
    setTextColor(m_value, color);
    updateAccessibleName();
}

QString StatLabel::label() const
{
    return m_labelText;
}

QString StatLabel::value() const
{
    return m_value->text();
}

void StatLabel::setValue(const QString &value)
{
    // An unchanged value returns early, skipping both the label update and the rewrite of the
    // accessible name.
    if (m_value->text() == value)
        return;
    m_value->setText(value);
    updateAccessibleName();
}

void StatLabel::setColor(const QColor &color)
{
    // Only the value's colour changes; the name keeps the faint colour set at construction.
    setTextColor(m_value, color);
}

void StatLabel::updateAccessibleName()
{
    setAccessibleName(m_labelText + QStringLiteral(": ") + m_value->text());
}

#include "moc_StatLabel.cpp"
