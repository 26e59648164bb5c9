#pragma once

// One row of the top-duplicates card: the kind tile, the first copy's name, "N copies · X recoverable" and
// a Reveal button. The row is a button whose menu reaches every copy: a click, Space or Return opens it, as do its
// context menu and the menu keys. GUI thread.

#include "duplicates/DuplicateFileGroup.h"

#include <QAbstractButton>

class PillButton;

class DuplicateRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DuplicateRow(const DuplicateFileGroup &group, QWidget *parent = nullptr);

    DuplicateFileGroup group() const { return m_group; }
    PillButton *revealButton() const { return m_reveal; }

    // The disk space freed by keeping one copy (the group's wasted bytes); stops at the 64-bit maximum.
    static qint64 recoverableBytes(const DuplicateFileGroup &group);
    // "3 copies · 2.0 MB recoverable"
    static QString detailText(const DuplicateFileGroup &group);
    // The first copy's name, or "Unknown".
    static QString titleText(const DuplicateFileGroup &group);

Q_SIGNALS:
    void revealRequested();
    // fromKeyboard: its first item takes the keyboard.
    void menuRequested(const QPoint &globalPos, bool fromKeyboard);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    DuplicateFileGroup m_group;
    PillButton *m_reveal;
};
