#pragma once

// The ".." row above the Disk Analyzer's contents: a turn-up arrow and "..  " with the name of the folder
// one level up, as wide as the card; a click or Space goes back one level. GUI thread.

#include <QAbstractButton>

class AnalyzerParentRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit AnalyzerParentRow(QWidget *parent = nullptr);

    // name: the folder one level up; the row reads "..  " and that name.
    void setParentName(const QString &name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};
