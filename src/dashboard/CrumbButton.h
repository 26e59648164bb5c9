#pragma once

// A flat text button that gives up width before anything else does: an optional symbol, then one line of
// text cut with "…" when the row is short of room. The full text stays its accessible name and tooltip.
// GUI thread.

#include <QAbstractButton>
#include <QColor>

class CrumbButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int SymbolGap = 3;
    // The narrowest a cut text gets: a couple of letters and the "…".
    static constexpr int MinimumTextWidth = 28;

    explicit CrumbButton(const QString &text = {}, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol, int size);
    void setLabel(const QString &text);
    void setColor(const QColor &color);
    void setTextFont(const QFont &font);
    QColor color() const { return m_color; }
    QFont textFont() const { return m_font; }
    // What is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolWidth() const;

    QString m_symbol;
    int m_symbolSize = 0;
    QColor m_color;
    QFont m_font;
};
