#pragma once

// One row of the largest-directories card: the item's symbol in the row colour, its name and path, a
// reveal arrow, its size and a bar scaled to the list's largest item. The row is a button (drill in) with
// a context menu (also on the Menu key). A dimmed row (a stand-in, or a row of the level being replaced)
// shows no size and takes no input. GUI thread.

#include "foundation/LargeDirectory.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class PillButton;

class DirectoryRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int BarWidth = 60;

    DirectoryRow(const LargeDirectory &entry, const QColor &color, qint64 largest, bool dimmed,
                 QWidget *parent = nullptr);

    LargeDirectory entry() const { return m_entry; }
    bool isDimmed() const { return m_dimmed; }
    PillButton *revealButton() const { return m_reveal; }
    // The filled share of the size bar, 0 to 1.
    double barFraction() const { return m_fraction; }

    static QString iconName(const LargeDirectory &entry);

Q_SIGNALS:
    void revealRequested();
    void menuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    LargeDirectory m_entry;
    bool m_dimmed;
    double m_fraction;
    QPixmap m_symbol;
    PillButton *m_reveal = nullptr;
};
