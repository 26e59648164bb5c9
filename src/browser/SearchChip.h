#pragma once

// A rounded chip of the Search page: a symbol and a label. Kind chips tint themselves blue when
// checked, and one of a row is checked at a time (auto-exclusive); suggestion chips sit on a
// card-coloured pill with a border. Tab reaches both and Space presses them. GUI thread.

#include <QAbstractButton>

class SearchChip : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Style { Kind, Suggestion };

    SearchChip(Style style, const QString &symbol, const QString &label, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    int symbolSize() const { return 10; }

    Style m_style;
    QString m_symbol;
};
