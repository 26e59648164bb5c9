#pragma once

// A flat, custom-drawn button: a row of symbols and one text on an optional rounded fill and outline,
// as the sheets and cards use for their small action labels, chips and footer buttons. The colours
// may change while shown (selected chips, hover). A disabled button is drawn at 40 % opacity unless it
// has a disabled look of its own. Tab reaches it and Space presses it; a click does not take the
// keyboard focus. GUI thread.

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QMargins>

#include <QTimer>

class PillButton : public QAbstractButton
{
    Q_OBJECT

public:
    // One item of the row: a symbol (symbolSize > 0) or, when symbol is empty, the button's text; with
    // spinner set, a turning activity indicator of symbolSize in the foreground colour.
    struct Part {
        QString symbol;
        int symbolSize = 0;
        // Extra space in front of this part, on top of the row spacing.
        int leadingPadding = 0;
        bool spinner = false;
    };


    explicit PillButton(const QString &text = {}, QWidget *parent = nullptr);

    // Default: just the text.
    void setParts(const QList<Part> &parts);
    void setSpacing(int spacing);
    void setPadding(const QMargins &padding);
    void setForeground(const QColor &color);
    void setBackground(const QColor &color);
    void setBorder(const QColor &color);
    void setCornerRadius(qreal radius);
    // Colours while the pointer is over the button; invalid colours keep the normal ones.
    void setHoverColors(const QColor &foreground, const QColor &background = {}, const QColor &border = {});
    void setUnderlineOnHover(bool underline);
    void setLetterSpacing(qreal spacing);
    // False for buttons whose colours already say they are disabled (grey links).
    void setDimsWhenDisabled(bool dims);
    // The text breaks into lines (at word boundaries, or anywhere in a word too long for a line) when the
    // button is narrower than its one-line width, and the button grows in height instead of eliding.
    void setWordWrap(bool wrap);

    const QList<Part> &parts() const { return m_parts; }
    QColor foreground() const { return m_foreground; }
    QColor background() const { return m_background; }
    bool isHovered() const { return m_hovered; }
    bool dimsWhenDisabled() const { return m_dimsWhenDisabled; }
    // A spinner part is shown.
    bool isSpinning() const;

    QSize sizeHint() const override;
    // The size the button would want with other parts.
    QSize sizeHintFor(const QList<Part> &parts) const;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wordWrap; }
    int heightForWidth(int width) const override;

protected:
    // Drawn dimmed and without its hover colours: when disabled, or unavailable by a subclass's own measure.
    virtual bool looksDisabled() const { return !isEnabled(); }
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QFont textFont() const;
    int partWidth(const Part &part) const;
    // The width the parts other than the text take, with their spacing and the padding.
    int widthBesideText() const;
    // The text's width and height when it may take at most width (wrapping only when set).
    QSizeF textSize(qreal width) const;
    // Where each part is drawn, centred in the button whatever size the layout gave it.
    QList<QRectF> partRects() const;
    void syncSpinnerTimer();

    QList<Part> m_parts;
    int m_spacing = 4;
    QMargins m_padding;
    QColor m_foreground;
    QColor m_background = Qt::transparent;
    QColor m_border = Qt::transparent;
    QColor m_hoverForeground;
    QColor m_hoverBackground;
    QColor m_hoverBorder;
    qreal m_radius = 0;
    qreal m_letterSpacing = 0;
    bool m_underlineOnHover = false;
    bool m_hovered = false;
    bool m_dimsWhenDisabled = true;
    bool m_wordWrap = false;
    QTimer m_spinnerTimer;
    int m_spinnerAngle = 0;
};
