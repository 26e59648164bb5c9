#pragma once

// A flat, custom-painted button of the File Browser: a symbol, a label or both side by side, centred
// on an optional rounded fill. Highlighted and disabled states take their own colours; the whole
// rectangle takes the click, Tab reaches it and Space presses it. A checkable one is a toggle: its
// checked state is its highlight, exposed to screen readers, and toggled() reports the user's
// changes only. GUI thread.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QSize>

class SymbolButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look {
        int symbolSize = 12;
        QFont font;
        int spacing = 4; // between symbol and text
        QMargins padding;
        QSize fixedSize; // invalid: content plus padding
        qreal radius = 0;
        QColor color;             // symbol and text
        QColor background = Qt::transparent;
        QColor border = Qt::transparent;
        QColor highlightedColor;
        QColor highlightedBackground = Qt::transparent;
        QColor disabledColor;
        bool symbolAfterLabel = false;
        Qt::Alignment alignment = Qt::AlignHCenter; // of the content across the width
    };

    // The icon-button look of the toolbar: a 12-point symbol in a 22 × 22 frame.
    static Look toolbarLook();

    SymbolButton(const QString &symbol, const QString &label, const Look &look, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    // Drawn as it stands: an "&" in a folder name makes no keyboard mnemonic, unlike setText().
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    const Look &look() const { return m_look; }
    void setLook(const Look &look);
    bool isHighlighted() const;
    void setHighlighted(bool highlighted);
    // The colour the symbol and text are drawn in now.
    QColor currentColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSize contentSize() const;

    QString m_symbol;
    QString m_label;
    Look m_look;
    bool m_highlighted = false;
};
