#pragma once

// One line of text that never grows past the width it is given: what does not fit is replaced by
// "…" at the chosen place. It holds names and paths, so it draws, names and tips its text in the display
// form of DisplayName (a line break shows as a mark); text() keeps the real characters.

#include <QWidget>

class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    // What is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    QString m_shown;
    Qt::TextElideMode m_mode;
    QColor m_color;
};
