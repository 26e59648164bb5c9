#pragma once

// One statistic: "Label:" in the faint text colour, then its value in semibold and a given colour, both
// at 12 points. The caller places several in a row. GUI thread.

#include <QColor>
#include <QWidget>

class QLabel;

class StatLabel : public QWidget
{
    Q_OBJECT

public:
    StatLabel(const QString &label, const QString &value, const QColor &color, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString &value);
    void setColor(const QColor &color);

private:
    void updateAccessibleName();

    QLabel *m_label;
    QLabel *m_value;
    QString m_labelText;
};
